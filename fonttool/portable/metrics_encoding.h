#pragma once
// The bytes of the character width files, indexed by sheet cell (0..255) and independent of the
// texture origin:
//  - Ini:   "[Char Widths]" and 256 lines "i=width", CR LF line ends;
//  - Bytes: 256 bytes, byte i = width of cell i;
//  - PlacementAbc: 256 little-endian records of four int16 (x, abcA, abcB, abcC), 2048 bytes.
#include "sheet_tables.h"

#include <string>

namespace runefold {

enum class MetricsFormat : int { Ini = 0, Bytes = 1, PlacementAbc = 2 };

std::string MetricsFileBytes(MetricsFormat format, const SheetTables& tables);

}  // namespace runefold
