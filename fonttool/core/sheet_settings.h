#pragma once
// The sheet settings (sheet_options.h) with Qt text.
#include "sheet_options.h"

#include <QString>

namespace runefold {

using FontSetSettings = BasicFontSetSettings<QString>;
using SheetSettings = BasicSheetSettings<QString>;

}  // namespace runefold
