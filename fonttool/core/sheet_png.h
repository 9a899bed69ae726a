#pragma once
// The sheet as a PNG with transparency: every pixel has the character colour, and the alpha
// channel holds the glyph coverage of the sheet as drawn (the same glyphs, sizes and placement,
// measured on a white-on-black drawing of it). The background colour becomes transparent. With
// the grid on, grid lines are opaque in the grid colour, with the glyphs drawn over them as on
// the sheet.
#include "sheet_settings.h"
#include "write_error.h"

#include <QImage>
#include <QString>
#include <optional>

namespace runefold {

QImage SheetPngImage(const SheetSettings& settings);
std::optional<WriteError> SaveSheetPng(const SheetSettings& settings, const QString& path);

}  // namespace runefold
