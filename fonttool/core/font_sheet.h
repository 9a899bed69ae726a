#pragma once
// The glyph sheet: 16 x 16 equal cells, one character per cell, drawn into a square image and
// measured in the same pass.
//
// Reproducible measurements: every width and height is taken with QFontMetricsF on the sheet's
// own image (96 dots per inch, whatever the screen is), with hinting switched off and no
// sub-pixel (colour-fringe) antialiasing, so the same settings give the same sheet and the same
// metric tables on every machine, and in the window and the command line alike whatever else
// the process has drawn. Fonts never fall back to other families for missing glyphs.
//
// Placement: the text box of a character is centred vertically in its cell; a half-pixel top is
// rounded to the nearest pixel, halves to even, in both drawing modes, and the baseline lies the
// font's ascent (rounded) below it. Character codes 0..31 are drawn as they are: most fonts show
// nothing or their missing-glyph box for them. The widest character that decides the automatic
// size is chosen at 100 points, the first size tried.
//
// Values that do not fit their table fields (a width above 255 pixels, an x or ABC value outside
// 16 bits, which only large manual sizes on large sheets produce) are clamped to the nearest value
// that fits; the report counts them so the window and the command line can say so.
#include "sheet_settings.h"
#include "sheet_tables.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <array>
#include <optional>

class QPaintDevice;

namespace runefold {

// Manual sizes are limited to this many points; larger ones are drawn at it (and reported).
inline constexpr double kMaxManualPoints = 1000.0;

struct RenderReport {
  // The size each set was drawn at when it was sized automatically (to show in its size box).
  std::array<std::optional<double>, 2> fittedSize;
  int clampedValues = 0;  // table values that did not fit their field
  bool clampedSize = false;  // a manual size above kMaxManualPoints was limited
};

QColor ColorFromRgb(std::uint32_t rgb);  // red in the low byte
std::uint32_t RgbFromColor(const QColor& color);

// A blank sheet image of the given size at 96 dots per inch.
QImage NewSheetImage(int textureSize, std::uint32_t background);

QFont SheetFont(const FontSetSettings& set, bool smoothing);

// Sets the font's size to the largest of 100, 99.5, 99, ... points at which the widest of the
// characters firstCode..lastCode (9, 10 and 13 left out) and the line height both fit the cell,
// or to 1 point when none fits. Returns the size chosen.
double FitFontToCell(QFont& font, const QPaintDevice* device, int firstCode, int lastCode, int cell);

// Draws the whole sheet into `sheet` (re-created at the texture size) and fills every entry of
// the tables that the settings' mode measures.
RenderReport RenderFontSheet(const SheetSettings& settings, QImage& sheet, SheetTables& tables);

}  // namespace runefold
