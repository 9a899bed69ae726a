#pragma once
// The metric tables a redraw fills, indexed by sheet cell (0..255), and what the metrics files
// are written from.
#include <array>
#include <cstdint>

namespace runefold {

struct ABC {
  std::int32_t abcA = 0;  // left bearing: pen origin to the glyph's left edge
  std::uint32_t abcB = 0;  // width of the glyph's black box
  std::int32_t abcC = 0;  // right bearing: glyph's right edge to the next pen origin
};

struct CharMetric {
  std::int16_t x = 0;  // left x in sheet pixels at which the character was drawn
  std::int16_t abcA = 0;
  std::int16_t abcB = 0;
  std::int16_t abcC = 0;
};

struct SheetTables {
  std::array<std::uint8_t, 256> charWidths{};
  std::array<CharMetric, 256> charMetrics{};
  std::array<ABC, 256> abcWidths{};
};

}  // namespace runefold
