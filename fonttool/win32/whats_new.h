#pragma once
// The release notes window, shown modally over the main window: at the first start of a newer
// version, and from Help > Whats New.
#include <windows.h>

namespace runefold::win {

void ShowWhatsNew(HWND owner);

}  // namespace runefold::win
