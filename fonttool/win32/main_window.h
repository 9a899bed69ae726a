#pragma once
// The main window of the Windows program.
#include <windows.h>

namespace runefold::win {

// Shows the window and runs its message loop until it closes; the program's exit code.
int RunMainWindow(HINSTANCE instance);

}  // namespace runefold::win
