// Runs the real ZarnXUpdateManager.exe unattended under Wine against a loopback web server
// started inside the same Wine session, case by case, and checks its exit code, its final state
// and whether the setup file was started. The cases come from a file the host made
// (updater_wine_test.py), one a line, fields separated by '|':
//   server|SITE_FOLDER|PORT                       plain http
//   tls-server|SITE_FOLDER|PORT|SCRIPT|CHAIN|KEY  https through the given server script
//   case|NAME|APP_FOLDER|ENGINE_VERSION|EXIT_CODE|STATE_PREFIX|STARTED(0/1)[|TEXT IN THE STATE]
//   program|NAME|COMMAND_LINE                         another test program; passes on exit 0
//   window|APP_FOLDER|ENGINE_VERSION|PICTURE_FOLDER   the window's pictures, first and after a
//                                                     check (needs a display: Xvfb in the VM)
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "window_picture.h"

namespace {

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '|');) fields.push_back(field);
  return fields;
}

// Whether something listens there: any answer but "cannot connect" (an https server whose
// certificate this probe does not trust has answered too).
bool ServerAnswers(const std::string& url) {
  HINTERNET session = InternetOpenA("probe", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  if (!session) return false;
  HINTERNET file = InternetOpenUrlA(session, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  const DWORD error = file ? 0 : GetLastError();
  if (file) InternetCloseHandle(file);
  InternetCloseHandle(session);
  return file != nullptr ||
         (error != ERROR_INTERNET_CANNOT_CONNECT && error != ERROR_INTERNET_TIMEOUT &&
          error != ERROR_INTERNET_CONNECTION_RESET && error != ERROR_INTERNET_CONNECTION_ABORTED);
}

// Starts a program and returns its exit code and everything it wrote to standard output.
int Run(const std::string& commandLine, std::string& output) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = writeEnd;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &process)) {
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return -1;
  }
  CloseHandle(writeEnd);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, 300000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return static_cast<int>(code);
}

// Starts a program that runs on by itself, sharing no handles with this one.
bool Launch(const std::string& commandLine) {
  STARTUPINFOA start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                      &process))
    return false;
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return true;
}

bool WaitForFile(const std::string& path, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(100);
  }
  return false;
}

bool StartServer(const std::string& command, const std::string& probe) {
  if (!Launch(command)) std::printf("the web server could not be started: %s\n", command.c_str());
  bool up = false;
  for (int i = 0; i < 240 && !up; ++i) {
    up = ServerAnswers(probe);
    if (!up) Sleep(500);
  }
  std::printf("server %s: %s\n", probe.c_str(), up ? "up" : "NOT UP");
  std::fflush(stdout);
  return up;
}

struct WindowSearch {
  DWORD process;
  HWND found;
};

BOOL CALLBACK TakeVisibleWindow(HWND window, LPARAM search) {
  auto* wanted = reinterpret_cast<WindowSearch*>(search);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != wanted->process || !IsWindowVisible(window) || GetParent(window) != nullptr) return TRUE;
  wanted->found = window;
  return FALSE;
}

// Starts the updater with its window, saves a picture of it as it opens and one after a click on
// "Check New Versions" has settled (the EXIT button shows), then closes it. Returns the failures.
int PictureTheWindow(const std::string& app, const std::string& engine, const std::string& folder) {
  SetEnvironmentVariableA("ZARNX_ENGINE_VERSION", engine.c_str());
  STARTUPINFOA start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  std::string line = "\"" + app + "\\ZarnXUpdateManager.exe\"";
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process)) {
    std::printf("FAIL window: the updater could not be started\n");
    return 1;
  }
  WindowSearch search{process.dwProcessId, nullptr};
  for (int i = 0; i < 1200 && !search.found; ++i) {
    EnumWindows(TakeVisibleWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(100);
  }
  int failures = 0;
  const auto picture = [&](const char* name) {
    Sleep(1500);  // drawn, and the frame's own painting done
    const std::string path = folder + "\\" + name;
    const std::string error = SaveWindowPicture(search.found, path);
    std::printf("%s window picture %s%s%s\n", error.empty() ? "PASS" : "FAIL", path.c_str(),
                error.empty() ? "" : ": ", error.c_str());
    failures += error.empty() ? 0 : 1;
  };
  if (!search.found) {
    std::printf("FAIL window: no window appeared\n");
    ++failures;
  } else {
    SetForegroundWindow(search.found);
    picture("updater-window.png");
    SendMessageA(GetDlgItem(search.found, 101), BM_CLICK, 0, 0);
    HWND exit = GetDlgItem(search.found, 103);
    bool settled = false;
    for (int i = 0; i < 1200 && !settled; ++i) {
      settled = exit && IsWindowVisible(exit);
      if (!settled) Sleep(100);
    }
    if (!settled) std::printf("the check did not settle; the picture shows it as it is\n");
    picture("updater-window-after-check.png");
    PostMessageA(search.found, WM_CLOSE, 0, 0);
  }
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  std::fflush(stdout);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: updater_driver CASES_FILE\n");
    return 2;
  }
  std::ifstream cases(argv[1]);
  std::string line;
  int failures = 0;
  int ran = 0;
  while (std::getline(cases, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto f = Split(line);
    if (f.size() == 3 && f[0] == "server") {
      // A Linux program started from inside Wine: the standard library's web server.
      if (!StartServer("start.exe /unix /usr/bin/python3 -m http.server " + f[2] +
                           " --bind 127.0.0.1 --directory " + f[1],
                       "http://127.0.0.1:" + f[2] + "/"))
        return 1;
      continue;
    }
    if (f.size() == 6 && f[0] == "tls-server") {
      if (!StartServer("start.exe /unix /usr/bin/python3 " + f[3] + " " + f[1] + " " + f[2] + " " +
                           f[4] + " " + f[5],
                       "https://localhost:" + f[2] + "/"))
        return 1;
      continue;
    }
    if (f.size() == 3 && f[0] == "program") {
      std::string output;
      const int code = Run(f[2], output);
      std::printf("%s%s %s: exit %d\n", output.c_str(), code == 0 ? "PASS" : "FAIL", f[1].c_str(), code);
      std::fflush(stdout);
      ++ran;
      failures += code == 0 ? 0 : 1;
      continue;
    }
    if (f.size() == 4 && f[0] == "window") {
      char folder[MAX_PATH] = "";  // the runner names where files come back (%ZARN_OUTPUT_DIR%)
      if (ExpandEnvironmentStringsA(f[3].c_str(), folder, sizeof folder) == 0) folder[0] = '\0';
      failures += PictureTheWindow(f[1], f[2], folder);
      continue;
    }
    if ((f.size() != 7 && f.size() != 8) || f[0] != "case") continue;
    ++ran;
    const std::string& name = f[1];
    const std::string& app = f[2];
    const std::string mark = app + "\\started.txt";
    SetEnvironmentVariableA("ZARNX_ENGINE_VERSION", f[3].c_str());
    SetEnvironmentVariableA("ZARN_SETUP_MARK", mark.c_str());
    std::string output;
    const int code = Run("\"" + app + "\\ZarnXUpdateManager.exe\" --unattended", output);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    const bool wantStarted = f[6] == "1";
    const bool started = WaitForFile(mark, wantStarted ? 60 : 3);
    const bool saysWhy = f.size() < 8 || output.find(f[7]) != std::string::npos;
    const bool good =
        code == std::stoi(f[4]) && output.rfind(f[5], 0) == 0 && saysWhy && started == wantStarted;
    std::printf("%s %s: exit %d, setup %s, state: %s\n", good ? "PASS" : "FAIL", name.c_str(), code,
                started ? "started" : "not started", output.c_str());
    if (!good)
      std::printf("  wanted exit %s, state starting \"%s\"%s%s%s, setup %s\n", f[4].c_str(),
                  f[5].c_str(), f.size() < 8 ? "" : " and saying \"", f.size() < 8 ? "" : f[7].c_str(),
                  f.size() < 8 ? "" : "\"", wantStarted ? "started" : "not started");
    std::fflush(stdout);
    failures += good ? 0 : 1;
  }
  std::printf("%d of %d cases passed\n", ran - failures, ran);
  return failures == 0 && ran > 0 ? 0 : 1;
}
