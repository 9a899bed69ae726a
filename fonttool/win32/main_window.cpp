#include "main_window.h"

namespace runefold::win {

int RunMainWindow(HINSTANCE) {
  MessageBoxW(nullptr, L"The window is not part of this build yet; run Runefold --help for the batch mode.",
              L"Runefold", MB_OK | MB_ICONINFORMATION);
  return 0;
}

}  // namespace runefold::win
