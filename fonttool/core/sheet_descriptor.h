#pragma once
// The bitmap-font descriptor of a drawn sheet, one per font set: in the two-font texture set 0
// describes cells 0..127 and set 1 cells 128..255 (each a font of its own, the same codes
// twice), in the full character set set 0 describes all 256 cells.
//
// Each character's rectangle is its whole cell; ids are the Unicode code points of the cells'
// Windows-1252 codes. The line's top is the top of the character's text box (centred in the
// cell), base the font's ascent below it, both rounded as the sheet places them, so xoffset and
// yoffset lead from the pen on the line's top to the cell's corner exactly as the sheet drew the
// character; xadvance is the cell's width-table entry. Kerning pairs come from the font Qt drew
// with (GPOS "kern", else the legacy kern table) at the size it was drawn at, rounded to pixels.
#include "font_descriptor.h"
#include "font_sheet.h"
#include "sheet_settings.h"
#include "sheet_tables.h"
#include "write_error.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace runefold {

// `report` is what RenderFontSheet returned for these settings and tables; `pageFile` the image
// file the descriptor points at.
atlas::FontDescriptor SheetDescriptor(const SheetSettings& settings, const RenderReport& report,
                                      const SheetTables& tables, int set, const QString& pageFile);

// The font sets a descriptor is written for: 1 in the full character set, 2 in the two-font one.
int SheetDescriptorCount(const SheetSettings& settings);

// Where the descriptor of set 1 goes when the first one goes to `path`: "name-2.ext".
QString SecondDescriptorPath(const QString& path);

// Draws the sheet and writes its PNG page ("name.png" beside `path`) and the descriptor of each
// font set: `path` (BMFont text, or JSON when it ends in ".json") and, in the two-font texture,
// SecondDescriptorPath(path). `written` receives the files written.
std::optional<WriteError> SaveSheetDescriptors(const SheetSettings& settings, const QString& path,
                                               QStringList* written = nullptr);

}  // namespace runefold
