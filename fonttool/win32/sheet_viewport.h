#pragma once
// The scrolling view of the sheet: a child window that shows the sheet centred in its free area
// (to the left of and above its scroll bars), or scrolled when the sheet is larger; each bar
// ranges over what does not fit and is disabled when everything does.
#include <windows.h>

namespace runefold::win {

class GdiSheet;

void RegisterSheetViewport(HINSTANCE instance);
HWND CreateSheetViewport(HWND parent, int x, int y);
// Shows `sheet` (kept by the caller) after a redraw or a change of its size.
void SetViewportSheet(HWND viewport, const GdiSheet* sheet);

}  // namespace runefold::win
