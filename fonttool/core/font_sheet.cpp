#include "font_sheet.h"

#include "ansi_text.h"
#include "number_text.h"
#include "text_outline.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <limits>

namespace runefold {
namespace {

constexpr int kDotsPerMeter96 = 3780;  // 96 dots per inch

long long RoundedLL(double value) { return static_cast<long long>(RoundHalfEven(value)); }

QString CodeText(int code) { return QString(AnsiToUnicode(static_cast<unsigned char>(code))); }

// Glyph outlines come from a FreeType face that Qt shares with every other use of the same font
// file, and drawing smooth text at a fractional x (the window's own labels, for one) leaves a
// sub-pixel shift set on that face which Qt's outline reader does not clear. The outlines, and so
// a few edge pixels of the sheet, would then depend on what the process drew before: the window
// and the command line would not give the same sheet. Measuring one glyph through a fresh copy of
// the font's engine, at no shift, sets the face back.
void ClearSharedSubpixelShift(const QFont& font) {
  QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid()) return;
  raw.setPixelSize(raw.pixelSize() + 1.0);  // another size: a copy of the engine, nothing cached
  const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("0"));
  raw.boundingRect(glyphs.value(0));
}

// ABC widths from the glyph's bearings. A and C are the rounded bearings, B the rounded black
// box, and the three add up to the rounded advance, as the system's ABC widths do.
// The total is the advance of the one-character text, the width the sheet uses, which differs
// from the glyph's own advance for the few characters text layout hides (the soft hyphen).
ABC MeasureAbc(const QFontMetricsF& metrics, QChar ch) {
  const double glyphAdvance = metrics.horizontalAdvance(ch);
  const double textAdvance = metrics.horizontalAdvance(QString(ch));
  const double left = metrics.leftBearing(ch);
  const double right = metrics.rightBearing(ch);
  ABC abc;
  abc.abcA = static_cast<std::int32_t>(RoundedLL(left));
  abc.abcB = static_cast<std::uint32_t>(std::max(0LL, RoundedLL(glyphAdvance - left - right)));
  abc.abcC = static_cast<std::int32_t>(RoundedLL(textAdvance) - abc.abcA - static_cast<long long>(abc.abcB));
  return abc;
}

}  // namespace

QColor ColorFromRgb(std::uint32_t rgb) {
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>((rgb >> 16) & 0xFF));
}

std::uint32_t RgbFromColor(const QColor& color) {
  return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
         (static_cast<std::uint32_t>(color.blue()) << 16);
}

QImage NewSheetImage(int textureSize, std::uint32_t background) {
  QImage image(textureSize, textureSize, QImage::Format_RGB32);
  image.setDotsPerMeterX(kDotsPerMeter96);
  image.setDotsPerMeterY(kDotsPerMeter96);
  image.fill(ColorFromRgb(background));
  return image;
}

QFont SheetFont(const FontSetSettings& set, bool smoothing) {
  QFont font(set.face);
  font.setBold(set.bold);
  font.setItalic(set.italic);
  font.setUnderline(set.underline);
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferNoHinting);
  const int strategy = QFont::NoFontMerging | QFont::NoSubpixelAntialias |
                       (smoothing ? QFont::PreferAntialias : QFont::NoAntialias);
  font.setStyleStrategy(static_cast<QFont::StyleStrategy>(strategy));
  return font;
}

double FitFontToCell(QFont& font, const QPaintDevice* device, int firstCode, int lastCode, int cell) {
  // The widest character is chosen at the largest size tried, where rounding hides the least.
  font.setPointSizeF(100.0);
  int widest = firstCode;
  {
    const QFontMetricsF metrics(font, device);
    widest = WidestCode([&](int code) { return metrics.horizontalAdvance(CodeText(code)); }, firstCode, lastCode);
  }
  const QString widestText = CodeText(widest);
  const double size = FitSizeToCell(
      [&](double points) {
        font.setPointSizeF(points);
        const QFontMetricsF metrics(font, device);
        return TextExtent{metrics.horizontalAdvance(widestText), metrics.height()};
      },
      cell);
  font.setPointSizeF(size);
  return size;
}

RenderReport RenderFontSheet(const SheetSettings& settings, QImage& sheet, SheetTables& tables) {
  RenderReport report;
  Clamp clamp;
  const int texture = std::clamp(settings.textureSize, 64, 2048);
  const int cell = CellSize(texture);
  sheet = NewSheetImage(texture, settings.background);

  QPainter painter(&sheet);
  if (settings.drawGrid) {
    const QColor grid = ColorFromRgb(settings.gridColor);
    for (int k = 0; k <= 16; ++k) {
      painter.fillRect(k * cell, 0, 1, texture, grid);
      painter.fillRect(0, k * cell, texture, 1, grid);
    }
  }

  const QColor foreground = ColorFromRgb(settings.foreground);
  painter.setPen(QPen(foreground, 1));
  painter.setBrush(foreground);
  painter.setRenderHint(QPainter::TextAntialiasing, settings.fontSmoothing);
  painter.setRenderHint(QPainter::Antialiasing, false);
  clsTextOutline outline;
  outline.hDC = &painter;
  outline.Filled = true;
  outline.OutlineBehind = true;
  outline.Outlined = false;

  const bool full = settings.mode == CharSetMode::Full;
  int previousSet = -1;
  double lineHeight = 0.0;
  double ascent = 0.0;
  for (int i = 0; i < 256; ++i) {
    const int s = CellFontSet(settings.mode, i);
    const int code = CellCode(settings.mode, i);
    const FontSetSettings& set = settings.sets[static_cast<std::size_t>(s)];
    if (s != previousSet) {
      QFont font = SheetFont(set, settings.fontSmoothing);
      const double size = LeadingNumber(set.sizeText);
      // A size of 0 or below means automatic size, as an empty box does.
      if (set.autoSize || size <= 0.0 || std::isnan(size)) {
        report.fittedSize[static_cast<std::size_t>(s)] =
            FitFontToCell(font, &sheet, FirstCode(settings.mode), LastCode(settings.mode), cell);
      } else {
        if (size > kMaxManualPoints) report.clampedSize = true;
        font.setPointSizeF(std::min(size, kMaxManualPoints));
      }
      painter.setFont(font);
      ClearSharedSubpixelShift(painter.font());
      const QFontMetricsF metrics(font, &sheet);
      const int first = full ? 0 : s * 128;
      for (int k = 0; k < (full ? 256 : 128); ++k)
        tables.abcWidths[static_cast<std::size_t>(first + k)] =
            MeasureAbc(metrics, AnsiToUnicode(static_cast<unsigned char>(CellCode(settings.mode, first + k))));
      lineHeight = metrics.height();
      ascent = metrics.ascent();
    }
    previousSet = s;

    const QString text = CodeText(code);
    const QFontMetricsF metrics(painter.font(), &sheet);
    const long long w = RoundedLL(metrics.horizontalAdvance(text));
    const long long h = RoundedLL(lineHeight);

    const CellPlace place = PlaceCell(i, w, h, set.align, cell);
    RecordCell(tables, i, w, place.x, clamp);
    const long long x = place.x;
    const long long y = place.y;
    if (settings.fontSmoothing) {
      painter.drawText(QPointF(static_cast<double>(x), static_cast<double>(y) + RoundHalfEven(ascent)), text);
    } else {
      outline.DrawText(text, static_cast<int>(x), static_cast<int>(y));
    }
  }
  painter.end();
  report.clampedValues = clamp.count;
  return report;
}

}  // namespace runefold
