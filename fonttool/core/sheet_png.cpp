#include "sheet_png.h"

#include "atlas_files.h"
#include "font_sheet.h"

namespace runefold {

QImage SheetPngImage(const SheetSettings& settings) {
  SheetSettings coverageSettings = settings;
  coverageSettings.background = 0x000000;
  coverageSettings.foreground = 0xFFFFFF;
  coverageSettings.drawGrid = false;
  QImage coverage;
  SheetTables tables;
  RenderFontSheet(coverageSettings, coverage, tables);

  const int size = coverage.width();
  const int cell = CellSize(size);
  const QColor fg = ColorFromRgb(settings.foreground);
  const QColor grid = ColorFromRgb(settings.gridColor);
  QImage image(size, size, QImage::Format_RGBA8888);
  image.setDotsPerMeterX(coverage.dotsPerMeterX());
  image.setDotsPerMeterY(coverage.dotsPerMeterY());
  for (int y = 0; y < size; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
    uchar* out = image.scanLine(y);
    for (int x = 0; x < size; ++x) {
      const int a = qRed(in[x]);
      uchar* p = out + 4 * x;
      if (settings.drawGrid && (x % cell == 0 || y % cell == 0)) {
        auto mix = [a](int over, int under) { return static_cast<uchar>((over * a + under * (255 - a) + 127) / 255); };
        p[0] = mix(fg.red(), grid.red());
        p[1] = mix(fg.green(), grid.green());
        p[2] = mix(fg.blue(), grid.blue());
        p[3] = 255;
      } else {
        p[0] = static_cast<uchar>(fg.red());
        p[1] = static_cast<uchar>(fg.green());
        p[2] = static_cast<uchar>(fg.blue());
        p[3] = static_cast<uchar>(a);
      }
    }
  }
  return image;
}

std::optional<WriteError> SaveSheetPng(const SheetSettings& settings, const QString& path) {
  return atlas::SavePng(SheetPngImage(settings), path);
}

}  // namespace runefold
