#include "sfnt_reader.h"

namespace runefold::atlas {

int CoverageIndex(const SfntReader& coverage, std::uint16_t glyph) {
  const std::uint16_t format = coverage.U16(0);
  const std::size_t count = coverage.U16(2);
  if (format == 1) {
    if (!coverage.Has(4, count * 2)) return -1;
    std::size_t lo = 0, hi = count;  // glyph array, sorted
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      const std::uint16_t g = coverage.U16(4 + mid * 2);
      if (g == glyph) return static_cast<int>(mid);
      if (g < glyph) lo = mid + 1;
      else hi = mid;
    }
  } else if (format == 2) {
    if (!coverage.Has(4, count * 6)) return -1;
    std::size_t lo = 0, hi = count;  // ranges: start, end, index of start
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      const std::size_t at = 4 + mid * 6;
      const std::uint16_t start = coverage.U16(at);
      const std::uint16_t end = coverage.U16(at + 2);
      if (glyph < start) hi = mid;
      else if (glyph > end) lo = mid + 1;
      else return coverage.U16(at + 4) + (glyph - start);
    }
  }
  return -1;
}

int GlyphClass(const SfntReader& classDef, std::uint16_t glyph) {
  const std::uint16_t format = classDef.U16(0);
  if (format == 1) {
    const std::uint16_t start = classDef.U16(2);
    const std::size_t count = classDef.U16(4);
    if (glyph < start || glyph - start >= static_cast<int>(count)) return 0;
    return classDef.U16(6 + static_cast<std::size_t>(glyph - start) * 2);
  }
  if (format == 2) {
    const std::size_t count = classDef.U16(2);
    if (!classDef.Has(4, count * 6)) return 0;
    std::size_t lo = 0, hi = count;
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      const std::size_t at = 4 + mid * 6;
      if (glyph < classDef.U16(at)) hi = mid;
      else if (glyph > classDef.U16(at + 2)) lo = mid + 1;
      else return classDef.U16(at + 4);
    }
  }
  return 0;
}

}  // namespace runefold::atlas
