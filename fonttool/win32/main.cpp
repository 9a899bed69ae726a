// Runefold for Windows: with arguments the batch mode, without them the window. A console
// program, so that the batch mode's texts reach the console or the pipes of its caller; the
// window lets go of a console that was made for it alone (started from the desktop).
#include "batch_mode.h"
#include "main_window.h"
#include "win_text.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

void WriteText(DWORD which, const std::string& text) {
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE || text.empty()) return;
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> arguments;
  for (int i = 0; argv && i < argc; ++i) arguments.push_back(runefold::win::Utf8(argv[i]));
  if (argv) LocalFree(argv);
  if (arguments.size() > 1) {
    std::string out, err;
    const int code = runefold::win::RunBatchMode(arguments, out, err);
    WriteText(STD_OUTPUT_HANDLE, out);
    WriteText(STD_ERROR_HANDLE, err);
    return code;
  }
  DWORD processes[2] = {};
  if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
  return runefold::win::RunMainWindow(GetModuleHandleW(nullptr));
}
