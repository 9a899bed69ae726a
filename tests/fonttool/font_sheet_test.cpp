// The glyph sheet: which character lands in which cell, placement, sizes, edges and tables.
#include "ansi_text.h"
#include "font_sheet.h"
#include "number_text.h"
#include "test_support.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

namespace runefold {
namespace {

// Gives set 0 and set 1 different faces so the two halves of a two-font sheet can be told apart;
// every other setting keeps its default.
SheetSettings TwoFonts(int texture) {
  SheetSettings s;
  s.textureSize = texture;
  s.sets[0].face = QStringLiteral("DejaVu Sans");
  s.sets[1].face = QStringLiteral("Liberation Serif");
  return s;
}

// The glyph of `code` drawn alone at (x, y) with the font the sheet used for that set, on a
// blank sheet: what the cell must hold when no neighbour overhangs.
QImage LoneGlyph(const SheetSettings& s, int set, double points, int code, int x, int y) {
  // Starts from the same blank sheet the renderer uses, so pixels outside the glyph match the real
  // sheet's background.
  QImage image = NewSheetImage(s.textureSize, s.background);
  QFont font = SheetFont(s.sets[static_cast<std::size_t>(set)], false);
  font.setPointSizeF(points);
  QPainter p(&image);
  p.setFont(font);
  p.setBrush(ColorFromRgb(s.foreground));
  const QFontMetricsF m(font, &image);
  QPainterPath path;
  // addText takes a baseline point, so the text box top y is moved down by the rounded ascent, the
  // same rounding the sheet uses for its baseline.
  path.addText(QPointF(x, y + RoundHalfEven(m.ascent())), font, QString(AnsiToUnicode(static_cast<unsigned char>(code))));
  // Antialiasing is off so the reference matches a hard-edged sheet pixel for pixel; a smoothed
  // sheet would not compare equal.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillPath(path, p.brush());
  return image;
}

// Cells run row-major, 16 to a row; with texture 256 each cell is 16 pixels, so cell 33 is column
// 1, row 2, at (16, 32).
QRect CellRect(int texture, int cell) {
  const int c = CellSize(texture);
  return QRect(c * (cell % 16), c * (cell / 16), c, c);
}

// In two-font mode cells 0 to 127 hold codes 32 to 159 in set 0, and cells from 128 start again at
// code 32 in set 1; in full mode a cell holds its own code in set 0.
TEST(SheetGeometry, CellsHoldTheirCodesInBothModes) {
  EXPECT_EQ(CellCode(CharSetMode::TwoFont, 0), 32);
  EXPECT_EQ(CellCode(CharSetMode::TwoFont, 127), 159);
  EXPECT_EQ(CellCode(CharSetMode::TwoFont, 128), 32);
  EXPECT_EQ(CellFontSet(CharSetMode::TwoFont, 127), 0);
  EXPECT_EQ(CellFontSet(CharSetMode::TwoFont, 128), 1);
  EXPECT_EQ(CellCode(CharSetMode::Full, 200), 200);
  EXPECT_EQ(CellFontSet(CharSetMode::Full, 200), 0);
  for (int texture : kTextureSizes) EXPECT_EQ(CellSize(texture), texture / 16);
}

TEST(SheetGeometry, EachCellShowsItsCharacterInItsSetsFont) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  RUNEFOLD_NEED_FONT("Liberation Serif");
  SheetSettings s = TwoFonts(256);
  s.sets[0].align = kAlignLeft;
  s.sets[1].align = kAlignLeft;
  QImage sheet;
  SheetTables tables;
  const RenderReport report = RenderFontSheet(s, sheet, tables);
  // Both sets must have got a fitted point size; the dereferences below depend on it.
  ASSERT_TRUE(report.fittedSize[0] && report.fittedSize[1]);
  // Cell 33 holds "A" of set 0; cell 161 holds "A" of set 1 ("A" does not overhang its cell).
  for (int cell : {33, 161, 16 + 2}) {
    // Cells from 128 up belong to set 1, so 33 and 18 use set 0 and 161 uses set 1.
    const int set = cell / 128;
    const double points = *report.fittedSize[static_cast<std::size_t>(set)];
    const QFontMetricsF m(SheetFont(s.sets[static_cast<std::size_t>(set)], false), &sheet);
    QFont f = SheetFont(s.sets[static_cast<std::size_t>(set)], false);
    f.setPointSizeF(points);
    // The line height at the fitted size, rounded half to even, is the height the sheet centres in
    // the cell.
    const long long h = static_cast<long long>(RoundHalfEven(QFontMetricsF(f, &sheet).height()));
    const QRect r = CellRect(256, cell);
    // Centring rounds half to even: with a 16-pixel cell and h = 15 the offset is 0.5, which
    // rounds to 0, so the text box starts at the cell's top.
    const int y = static_cast<int>(RoundHalfEven(r.y() + (r.height() - h) / 2.0));
    const QImage lone = LoneGlyph(s, set, points, CellCode(s.mode, cell), r.x(), y);
    // Only the cell's own rectangle is compared, so the sheet must match a lone glyph exactly
    // inside it.
    EXPECT_EQ(sheet.copy(r), lone.copy(r)) << "cell " << cell;
    // With left alignment the recorded x of each cell is its cell's left edge.
    EXPECT_EQ(tables.charMetrics[static_cast<std::size_t>(cell)].x, r.x());
  }
  // The two halves use different fonts: the "A" cells differ.
  EXPECT_NE(sheet.copy(CellRect(256, 33)), sheet.copy(CellRect(256, 161)));
}

TEST(SheetGeometry, AlignmentOffsetsIncludingNegativeOnes) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  for (int align : {kAlignLeft, kAlignRight, kAlignCenter}) {
    // 10 points keeps every glyph inside its cell; 60 points makes some glyphs wider than the
    // cell, which gives negative offsets.
    for (const char* size : {"10", "60"}) {  // 60 points is wider than a 32-pixel cell for "W"
      SheetSettings s = TwoFonts(512);
      s.sets[0].autoSize = false;
      s.sets[0].sizeText = QString::fromLatin1(size);
      s.sets[0].align = align;
      QImage sheet;
      SheetTables tables;
      RenderFontSheet(s, sheet, tables);
      for (int cell : {0, 33, 55, 127}) {
        // A 512 sheet has 32-pixel cells, so a cell's left edge is 32 times its column.
        const int left = 32 * (cell % 16);
        const int w = tables.charWidths[static_cast<std::size_t>(cell)];
        int expected = left;
        // Right alignment puts the glyph's right edge on the cell's right edge; a 40-pixel glyph
        // starts 8 pixels left of its cell.
        if (align == kAlignRight) expected = left + 32 - w;
        // Centring rounds half to even: a 7-pixel glyph gives 12.5, which becomes 12.
        if (align == kAlignCenter) expected = left + static_cast<int>(RoundHalfEven((32 - w) / 2.0));
        EXPECT_EQ(tables.charMetrics[static_cast<std::size_t>(cell)].x, expected)
            << "align " << align << " size " << size << " cell " << cell;
      }
      // Left alignment never moves x left of the cell, so only right and centre alignment at 60
      // points are checked for a start outside the cell.
      if (QByteArray(size) == "60" && align != kAlignLeft) {
        const int cellW = 55;  // "W" is code 87, cell 55
        EXPECT_LT(tables.charMetrics[cellW].x, 32 * (cellW % 16)) << "a wide glyph starts left of its cell";
      }
    }
  }
}

TEST(SheetGeometry, GlyphsAreCentredVertically) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  SheetSettings s = TwoFonts(512);
  s.sets[0].autoSize = false;
  s.sets[0].sizeText = QStringLiteral("12");
  QImage sheet;
  SheetTables tables;
  RenderFontSheet(s, sheet, tables);
  QFont f = SheetFont(s.sets[0], false);
  f.setPointSizeF(12);
  const QFontMetricsF m(f, &sheet);
  const int h = static_cast<int>(RoundHalfEven(m.height()));
  // Same centring rule as the sheet: the 32-pixel cell less the rounded line height, halved and
  // rounded half to even.
  const int y = static_cast<int>(RoundHalfEven((32 - h) / 2.0));
  // The ink of "H" (cell 40) sits between the text box's top and its baseline.
  const QRect r = CellRect(512, 40);
  // The starting values lie outside the 0 to 31 row range, so any ink row found replaces them.
  int top = 99, bottom = -1;
  for (int yy = 0; yy < 32; ++yy)
    for (int xx = 0; xx < 32; ++xx)
      if (sheet.pixel(r.x() + xx, r.y() + yy) != qRgb(0, 0, 0)) {
        top = std::min(top, yy);
        bottom = std::max(bottom, yy);
      }
  const int baseline = y + static_cast<int>(RoundHalfEven(m.ascent()));
  EXPECT_GE(top, y);
  // The letter stands on the baseline, so its lowest ink row is the one just above it.
  EXPECT_EQ(bottom, baseline - 1);
  // The top of the ink should lie within one pixel of the cap height above the baseline.
  EXPECT_NEAR(baseline - m.capHeight(), top, 1.0);
}

TEST(SheetEdges, HardEdgesUseOnlyTheSheetColours) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  SheetSettings s = TwoFonts(256);
  s.background = 0x203040;
  s.foreground = 0x00A0FF;
  s.gridColor = 0x00FF00;
  s.drawGrid = true;
  QImage sheet;
  SheetTables tables;
  RenderFontSheet(s, sheet, tables);
  QSet<QRgb> colours;
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x) colours.insert(sheet.pixel(x, y));
  // Without smoothing only the background, foreground and grid colours may appear, and all three
  // must appear.
  EXPECT_EQ(colours, (QSet<QRgb>{ColorFromRgb(s.background).rgb(), ColorFromRgb(s.foreground).rgb(),
                                 ColorFromRgb(s.gridColor).rgb()}));
  // The same settings with smoothing turned on are rendered again into the same image and tables.
  s.fontSmoothing = true;
  RenderFontSheet(s, sheet, tables);
  colours.clear();
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x) colours.insert(sheet.pixel(x, y));
  // Blended edges add colours between foreground and background, so more than three appear.
  EXPECT_GT(colours.size(), 3) << "smoothing blends edges";
}

// Smooth text drawn elsewhere in the process (the window's own labels) at fractional positions
// must not move a single pixel of the sheet: the window and the command line give one sheet.
TEST(SheetEdges, TextDrawnElsewhereBeforeChangesNothing) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  SheetSettings s = TwoFonts(512);
  // Both sets use the face the labels are drawn with.
  s.sets[1].face = s.sets[0].face;
  // Paints text at a fractional x into a throwaway image that is discarded; only its effect on
  // later rendering is tested.
  auto drawLabel = [](double x) {
    QImage label(400, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&label);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    p.setFont(font);
    p.drawText(QPointF(x, 20), QStringLiteral("Background Foreground 0123 ugu"));
  };
  for (bool smooth : {false, true}) {
    s.fontSmoothing = smooth;
    QImage first;
    QImage second;
    SheetTables tables;
    drawLabel(3.25);
    RenderFontSheet(s, first, tables);
    drawLabel(7.5);
    RenderFontSheet(s, second, tables);
    // Two renders separated by labels at different sub-pixel positions must give identical images,
    // in both edge modes.
    EXPECT_TRUE(first == second) << (smooth ? "smooth" : "hard-edged");
  }
}

TEST(SheetGrid, LinesOnEveryCellsLeftAndTopEdge) {
  for (int texture : {64, 2048}) {
    SheetSettings s = TwoFonts(texture);
    s.sets[0].face = s.sets[1].face = QStringLiteral("DejaVu Sans");
    // With the glyphs the colour of the background, only grid pixels differ from it.
    s.foreground = s.background;  // only the grid shows
    s.drawGrid = true;
    QImage sheet;
    SheetTables tables;
    RenderFontSheet(s, sheet, tables);
    const int cell = texture / 16;
    const QRgb grid = ColorFromRgb(s.gridColor).rgb();
    for (int k = 0; k < 16; ++k) {
      // The bottom row at each cell's left column is grid, so vertical lines reach the bottom;
      // with texture 64 the cells are 4 pixels, giving x = 0, 4, 8 and so on.
      EXPECT_EQ(sheet.pixel(k * cell, texture - 1), grid);
      // Likewise each horizontal line reaches the right edge.
      EXPECT_EQ(sheet.pixel(texture - 1, k * cell), grid);
      // The pixel one step inside the top-left corner of each cell on the diagonal is not grid, so
      // the lines are no more than one pixel wide there.
      EXPECT_NE(sheet.pixel(k * cell + 1, k * cell + 1), grid);
    }
  }
}

// The plain scan from 100 points down in half points, against which the search is checked.
double ScanFromTheTop(QFont font, const QPaintDevice* device, int first, int last, int cell) {
  // The widest glyph is chosen once, by its rounded advance at 100 points, and kept for every
  // smaller size.
  font.setPointSizeF(100.0);
  int widest = first;
  long long best = 0;
  const QFontMetricsF big(font, device);
  for (int c = first; c <= last; ++c) {
    // Tab, line feed and carriage return are skipped when looking for the widest glyph.
    if (c == 9 || c == 10 || c == 13) continue;
    const auto w = static_cast<long long>(RoundHalfEven(big.horizontalAdvance(AnsiToUnicode(static_cast<unsigned char>(c)))));
    // A strict comparison keeps the first code among equally wide glyphs.
    if (w > best) {
      best = w;
      widest = c;
    }
  }
  double size = 100.0;
  // Tries 100, 99.5, 99 and so on, and returns the first size whose widest advance and line height
  // both fit the cell.
  for (;;) {
    const double tried = size;
    font.setPointSizeF(tried);
    const QFontMetricsF m(font, device);
    const double w = m.horizontalAdvance(AnsiToUnicode(static_cast<unsigned char>(widest)));
    const double h = m.height();
    size -= 0.5;
    // When the next step would go below 1 point the size just tried is returned: for a 1-pixel
    // cell, 1.0 is tried, size drops to 0.5, and 1.0 is returned.
    if ((cell >= w && cell >= h) || size < 1.0) return tried;
  }
}

TEST(FitFontToCell, ChoosesTheLargestFittingHalfPoint) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  RUNEFOLD_NEED_FONT("Liberation Serif");
  // A 64-pixel sheet image serves only as the paint device for the font metrics.
  const QImage device = NewSheetImage(64, 0);
  for (const char* face : {"DejaVu Sans", "Liberation Serif"}) {
    for (int cell : {1, 4, 8, 16, 32, 64, 128, 200}) {
      for (bool bold : {false, true}) {
        FontSetSettings set;
        set.face = QString::fromLatin1(face);
        set.bold = bold;
        QFont font = SheetFont(set, false);
        const double size = FitFontToCell(font, &device, 32, 159, cell);
        // FitFontToCell also leaves the font set to the size it returns.
        EXPECT_EQ(font.pointSizeF(), size);
        // The search must give the same half point as the plain scan for every face, cell size and
        // weight.
        EXPECT_EQ(size, ScanFromTheTop(font, &device, 32, 159, cell)) << face << " cell " << cell;
      }
    }
  }
  FontSetSettings set;
  set.face = QStringLiteral("DejaVu Sans");
  QFont font = SheetFont(set, false);
  EXPECT_EQ(FitFontToCell(font, &device, 0, 255, 1), 1.0);    // nothing fits: the smallest size
  EXPECT_EQ(FitFontToCell(font, &device, 0, 255, 500), 100.0);  // everything fits: the largest
}

TEST(SheetTablesTest, AbcWidthsAddUpAndLargeValuesAreClamped) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  SheetSettings s = TwoFonts(512);
  // Full mode maps cells 32 to 255 to their own codes, so table indexes equal character codes.
  s.mode = CharSetMode::Full;
  QImage sheet;
  SheetTables tables;
  RenderFontSheet(s, sheet, tables);
  for (int i = 32; i < 256; ++i) {
    const ABC& abc = tables.abcWidths[static_cast<std::size_t>(i)];
    // For each character the A, B and C parts must add up to its width in the width table.
    EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, tables.charWidths[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(tables.charMetrics[static_cast<std::size_t>(i)].abcB, static_cast<int>(abc.abcB));
  }
  // The ink width of W must exceed that of i, so the B values come from the glyphs.
  EXPECT_GT(tables.abcWidths['W'].abcB, tables.abcWidths['i'].abcB);

  s.textureSize = 2048;
  s.sets[0].autoSize = false;
  // A 400-point font on 128-pixel cells gives widths too large for the width table.
  s.sets[0].sizeText = QStringLiteral("400");
  const RenderReport report = RenderFontSheet(s, sheet, tables);
  EXPECT_GT(report.clampedValues, 0);
  // The too-wide width of W is stored as 255 and is counted in the report's number of clamped
  // values.
  EXPECT_EQ(tables.charWidths['W'], 255);
}

}  // namespace
}  // namespace runefold
