#pragma once
// The character width files, indexed by sheet cell (0..255) and independent of the texture origin:
//  - Ini:   "[Char Widths]" and 256 lines "i=width", CR LF line ends;
//  - Bytes: 256 bytes, byte i = width of cell i;
//  - PlacementAbc: 256 little-endian records of four int16 (x, abcA, abcB, abcC), 2048 bytes.
// Written through OutputFile (output_file.h), like the images.
#include "sheet_tables.h"
#include "write_error.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace runefold {

enum class MetricsFormat : int { Ini = 0, Bytes = 1, PlacementAbc = 2 };

QByteArray MetricsFileContent(MetricsFormat format, const SheetTables& tables);
std::optional<WriteError> SaveFontMetrics(MetricsFormat format, const SheetTables& tables,
                                          const QString& path);

}  // namespace runefold
