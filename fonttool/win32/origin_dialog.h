#pragma once
// The texture origin dialog of the image saves: "Top Left" or "Bottom Right", the choice kept in
// the settings key "Origin" and preselected next time.
#include <windows.h>

#include <string>

namespace runefold::win {

// Shows the dialog modally over `owner`; returns 0 (top left) or 1 (bottom right).
int AskTextureOrigin(HWND owner, const std::wstring& settingsPath);

}  // namespace runefold::win
