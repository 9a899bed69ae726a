#include "metrics_encoding.h"

namespace runefold {
namespace {

void AppendI16(std::string& out, std::int16_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::string MetricsFileBytes(MetricsFormat format, const SheetTables& tables) {
  std::string out;
  switch (format) {
    case MetricsFormat::Ini:
      out = "[Char Widths]\r\n";
      for (int i = 0; i < 256; ++i)
        out += std::to_string(i) + '=' + std::to_string(tables.charWidths[static_cast<std::size_t>(i)]) + "\r\n";
      break;
    case MetricsFormat::Bytes:
      out.reserve(256);
      for (std::uint8_t w : tables.charWidths) out.push_back(static_cast<char>(w));
      break;
    case MetricsFormat::PlacementAbc:
      out.reserve(2048);
      for (const CharMetric& m : tables.charMetrics) {
        AppendI16(out, m.x);
        AppendI16(out, m.abcA);
        AppendI16(out, m.abcB);
        AppendI16(out, m.abcC);
      }
      break;
  }
  return out;
}

}  // namespace runefold
