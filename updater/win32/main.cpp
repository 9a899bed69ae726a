// ZarnXUpdateManager.exe [--unattended]
//
// --unattended runs the whole update without a person and without a window (it needs no
// display): it checks at once, accepts an offered update, and ends when the check or the
// download has ended, handing a verified setup file to the shell exactly as closing the window
// would. The final state goes to standard output; the exit status is 0 when a setup was started
// or there was no update, 1 otherwise.
//
// One updater per user at a time: a named mutex in the user's session. A second one says that
// one is already running and ends (status 3). Holding it, the updater removes the partial files
// a killed download left behind.
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/download_folder.h"
#include "core/settings_files.h"
#include "core/update_controller.h"
#include "win32/form1_window.h"

namespace {

std::filesystem::path ProgramFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return std::filesystem::path(path);
    }
    path.resize(path.size() * 2);
  }
}

// Standard output of a window program: the handle it was given, or the console it was started
// from.
void Print(const std::string& text) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!out || out == INVALID_HANDLE_VALUE) {
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  }
  if (!out || out == INVALID_HANDLE_VALUE) return;
  const std::string line = text + "\r\n";
  DWORD written = 0;
  ::WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// The unattended run's window stand-in: it shows nothing.
class NoView : public zarnx::UpdaterView {
 public:
  void SetText(zarnx::Control, const std::string&) override {}
  void SetVisible(zarnx::Control, bool) override {}
  void SetEnabled(zarnx::Control, bool) override {}
  void SetProgress(std::int64_t, std::int64_t) override {}
  void SetPolling(bool) override {}
};

int RunUnattended(const zarnx::UpdaterPlaces& places, const std::string& programFile) {
  zarnx::UpdaterHooks hooks;
  hooks.confirmUpdate = [](const std::string&, const std::string&) { return true; };
  hooks.warn = [](const std::string&, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  hooks.beep = [] {};
  NoView view;
  zarnx::UpdaterController controller(zarnx::LoadUpdaterSettings(places), places, programFile,
                                      view, hooks);
  controller.Start();
  controller.CheckClicked();
  while (controller.IsBusy()) {
    ::Sleep(zarnx::kRefreshIntervalMs);
    controller.Poll();
  }
  controller.Closing();
  const std::string state = controller.StateText();
  Print(state);
  const bool noUpdate = state.rfind("NO UPDATE AVAILABLE", 0) == 0;
  return controller.StartedSetup() || noUpdate ? 0 : 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  bool unattended = false;
  for (int i = 1; argv && i < argc; ++i) unattended = unattended || std::wstring(argv[i]) == L"--unattended";
  if (argv) ::LocalFree(argv);

  const std::filesystem::path program = ProgramFile();
  const std::string programName = program.stem().string();
  const zarnx::UpdaterPlaces places =
      zarnx::LocateUpdaterPlaces(program.parent_path(), programName);

  // The mutex lives as long as the process; the system frees it when the process ends.
  ::CreateMutexA(nullptr, TRUE, "Local\\ZarnXUpdateManager");
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    const char text[] = "ZarnX Updater is already running; this one closes.";
    if (unattended) Print(std::string("UPDATER ALREADY RUNNING: ") + text);
    else ::MessageBoxA(nullptr, text, zarnx::kWindowCaption, MB_OK | MB_ICONINFORMATION);
    return 3;
  }
  if (zarnx::PreparePrivateFolder(places.downloadFolder).empty())
    zarnx::RemoveStalePartFiles(places.downloadFolder);

  if (unattended) return RunUnattended(places, program.filename().string());

  zarnx::UpdaterHooks hooks;
  HWND owner = nullptr;  // the window, once it exists, owns the message boxes
  hooks.confirmUpdate = [&owner](const std::string& title, const std::string& text) {
    return ::MessageBoxA(owner, text.c_str(), title.c_str(), MB_OKCANCEL) == IDOK;
  };
  hooks.warn = [&owner](const std::string& title, const std::string& text) {
    ::MessageBoxA(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
  };
  zarnx::Form1Window window(zarnx::LoadUpdaterSettings(places), places,
                            program.filename().string(), hooks);
  if (!window.Create(instance, show)) return 1;
  owner = window.Handle();
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageA(window.Handle(), &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
  }
  return 0;
}
