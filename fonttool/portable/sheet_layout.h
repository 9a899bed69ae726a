#pragma once
// Where each character of the glyph sheet goes and what the metric tables record for it, from
// the widths and heights the font engine measured (Qt's on Linux, GDI's on Windows): 16 x 16
// equal cells on a square sheet, one character per cell.
#include "sheet_tables.h"

#include <array>
#include <functional>

namespace runefold {

enum class CharSetMode : int { TwoFont = 0, Full = 1 };
enum Alignment : int { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };

// The texture sizes of the size list, index 0..5.
inline constexpr std::array<int, 6> kTextureSizes = {64, 128, 256, 512, 1024, 2048};

int CellSize(int textureSize);
int CellFontSet(CharSetMode mode, int cell);
int CellCode(CharSetMode mode, int cell);
// The character codes one font set covers: 0..255 in the full set, 32..159 in the two-font one.
int FirstCode(CharSetMode mode);
int LastCode(CharSetMode mode);

// Counts the values that did not fit their table fields; they are clamped to the nearest value
// that fits (a width above 255, an x or ABC value outside 16 bits: large manual sizes only).
struct Clamp {
  int count = 0;
  std::uint8_t ToByte(long long value);
  std::int16_t ToInt16(long long value);
};

// Where cell i's character is drawn, given its rounded advance w and rounded line height h:
// x by the alignment (left; right: cell - w further; centre: half of that, halves to even; any
// other value as centre), y with the text box centred vertically (a half pixel rounded, halves to
// even).
struct CellPlace {
  long long x = 0;
  long long y = 0;
};
CellPlace PlaceCell(int i, long long w, long long h, int align, int cell);

// Fills charWidths[i] and charMetrics[i] from the cell's rounded advance, its x and its ABC
// widths (abcWidths[i], filled before).
void RecordCell(SheetTables& tables, int i, long long w, long long x, Clamp& clamp);

// The automatic size: the largest of 100, 99.5, 99, ... points at which the widest character and
// the line height both fit the cell, or 1 when none does. `measure(points)` gives the widest
// character's width and the line height at that size, unrounded. Widths and heights grow with the
// size, so the search starts where the 100-point measurement predicts and steps from there; it
// ends on the size a scan from 100 down would.
struct TextExtent {
  double width = 0.0;
  double height = 0.0;
};
double FitSizeToCell(const std::function<TextExtent(double points)>& measure, int cell);

// The code with the largest rounded width among firstCode..lastCode, leaving out 9, 10 and 13;
// ties keep the lowest code.
int WidestCode(const std::function<double(int code)>& width, int firstCode, int lastCode);

}  // namespace runefold
