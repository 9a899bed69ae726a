// Runs Runefold.exe's batch mode under Wine several times (formats, origins, alignments, the
// settings file next to the program and in the application-data folder, a refused argument) and
// prints every file it wrote, base64-encoded, with each run's exit code and texts. The files are
// checked on the host by check_runefold_files.py: the VM keeps nothing, so everything comes back
// through standard output, and one VM boot serves every run.
//
//   zarn_wine_runefold RUNEFOLD.exe
//
// With an X display (the runner's --display) it also opens the program's window, takes its
// picture and closes it.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Narrow(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

std::string Base64(const std::string& bytes) {
  static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool ReadFileBytes(const std::wstring& path, std::string& out) {
  // Shared for writing too: a process the program started (Wine's desktop) may still hold its
  // output files.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  out.clear();
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  CloseHandle(h);
  return true;
}

// Prints a file as "@@file NAME SIZE", base64 lines of 76 characters, "@@end"; "@@missing NAME"
// when it does not exist.
void Dump(const std::string& name, const std::wstring& path) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) {
    std::printf("@@missing %s\n", name.c_str());
    return;
  }
  std::printf("@@file %s %u\n", name.c_str(), static_cast<unsigned>(bytes.size()));
  const std::string text = Base64(bytes);
  for (std::size_t at = 0; at < text.size(); at += 76) std::printf("%s\n", text.substr(at, 76).c_str());
  std::printf("@@end\n");
}

// Runs the program in `folder` with the arguments, its standard output and error going to files
// that are printed with its exit code afterwards.
void Run(const std::string& name, const std::wstring& program, const std::wstring& folder, const std::wstring& args) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::wstring outPath = folder + L"\\" + std::wstring(name.begin(), name.end()) + L".stdout";
  const std::wstring errPath = folder + L"\\" + std::wstring(name.begin(), name.end()) + L".stderr";
  HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  std::wstring commandLine = L"\"" + program + L"\" " + args;
  DWORD code = 9999;
  if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi)) {
    WaitForSingleObject(pi.hProcess, 600000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    std::printf("@@note %s: CreateProcess failed with %lu\n", name.c_str(), static_cast<unsigned long>(GetLastError()));
  }
  CloseHandle(out);
  CloseHandle(err);
  std::printf("@@exit %s %lu\n", name.c_str(), static_cast<unsigned long>(code));
  Dump(name + ".stdout", outPath);
  Dump(name + ".stderr", errPath);
}

// A 24-bit bottom-up BMP of the screen rectangle `r`.
std::string GrabScreen(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return {};
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
  const std::size_t imageBytes = stride * static_cast<std::size_t>(h);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file.bfSize = static_cast<DWORD>(file.bfOffBits + imageBytes);
  std::string out(reinterpret_cast<const char*>(&file), sizeof file);
  out.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(BITMAPINFOHEADER));
  out.append(static_cast<const char*>(bits), imageBytes);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return out;
}

// Opens the window of a program copy whose settings file asks for a 256 x 256 sheet with a grid,
// closes the release notes of the first start, takes a picture of the window once it has drawn,
// and closes it, which writes the settings.
void RunWindow(const std::wstring& work, const std::wstring& program) {
  const std::wstring folder = work + L"\\prog3";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring exe = folder + L"\\Runefold.exe";
  CopyFileW(program.c_str(), exe.c_str(), FALSE);
  const char settings[] = "[Settings]\r\nTextureListIdx=2\r\nDrawGrid=1\r\nFont1=Liberation Serif\r\nAlign0=0\r\n";
  HANDLE f = CreateFileW((folder + L"\\Runefold.INI").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, settings, sizeof settings - 1, &written, nullptr);
  CloseHandle(f);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
    std::printf("@@note window: CreateProcess failed with %lu\n", static_cast<unsigned long>(GetLastError()));
    return;
  }
  HWND window = nullptr;
  for (int k = 0; k < 600 && !window; ++k) {
    window = FindWindowW(L"RunefoldMain", nullptr);
    if (!window) Sleep(200);
  }
  if (window) {
    WaitForInputIdle(pi.hProcess, 60000);
    // A first start (no "Version" in the settings) shows the release notes; OK closes them.
    HWND notes = nullptr;
    for (int k = 0; k < 300 && !notes; ++k) {
      notes = FindWindowW(L"RunefoldWhatsNew", nullptr);
      if (!notes) Sleep(200);
    }
    if (notes) {
      std::printf("@@whatsnew shown\n");
      Sleep(1000);
      PostMessageW(notes, WM_COMMAND, IDOK, 0);
    }
    SetForegroundWindow(window);
    // The first redraw runs at the first activation; the picture is taken once two pictures two
    // seconds apart agree and show more than one colour (the VM may be slow).
    RECT r{};
    std::string picture;
    for (int k = 0; k < 45; ++k) {
      Sleep(2000);
      GetWindowRect(window, &r);
      const std::string next = GrabScreen(r);
      const bool settled = next == picture && next.size() > 60 &&
                           next.find_first_not_of(next[60], 54) != std::string::npos;
      picture = next;
      if (settled) break;
    }
    std::printf("@@window %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    const std::wstring path = work + L"\\window.bmp";
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    WriteFile(out, picture.data(), static_cast<DWORD>(picture.size()), &written, nullptr);
    CloseHandle(out);
    Dump("window.bmp", path);
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else {
    std::printf("@@note window: no window appeared\n");
  }
  DWORD code = 9999;
  if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
  GetExitCodeProcess(pi.hProcess, &code);
  std::printf("@@exit window %lu\n", static_cast<unsigned long>(code));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  Dump("window.ini", folder + L"\\Runefold.INI");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: zarn_wine_runefold RUNEFOLD.exe\n");
    return 2;
  }
  wchar_t full[MAX_PATH] = {};
  const std::string given = argv[1];
  GetFullPathNameW(std::wstring(given.begin(), given.end()).c_str(), MAX_PATH, full, nullptr);
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring work = std::wstring(temp) + L"runefold-check-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring prog1 = work + L"\\prog1";
  const std::wstring prog2 = work + L"\\prog2";
  CreateDirectoryW(work.c_str(), nullptr);
  CreateDirectoryW(prog1.c_str(), nullptr);
  CreateDirectoryW(prog2.c_str(), nullptr);
  // A folder where the settings file would go: the program must use the application-data folder.
  CreateDirectoryW((prog2 + L"\\Runefold.INI").c_str(), nullptr);
  const std::wstring exe1 = prog1 + L"\\Runefold.exe";
  const std::wstring exe2 = prog2 + L"\\Runefold.exe";
  if (!CopyFileW(full, exe1.c_str(), FALSE) || !CopyFileW(full, exe2.c_str(), FALSE)) {
    std::printf("cannot copy %s\n", Narrow(full).c_str());
    return 1;
  }
  wchar_t appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
  std::printf("@@appdata %s\n", Narrow(appData).c_str());

  const std::wstring common = L"--texture 256 --font1 Arial --font2 \"Liberation Serif\" ";
  Run("grid", exe1, work, common + L"--grid --image grid.tga --format tga24 --metrics grid.dat --metrics-format abc --save-settings");
  Run("tga8", exe1, work, common + L"--align1 left --align2 right --image tga8.tga --format tga8 --metrics tga8.dat");
  Run("raw", exe1, work, common + L"--align1 left --align2 right --image raw.raw --origin bottom-right --metrics raw.ini");
  Run("tga32", exe1, work, common + L"--align1 left --align2 right --image tga32.tga");
  Run("bmp", exe1, work, L"--texture 128 --mode full --font1 Liberation --smoothing --image bmp.bmp --metrics bmp.dat --metrics-format abc");
  Run("appdata", exe2, work, L"--texture 64 --size1 12 --style1 b --save-settings --image appdata.raw");
  Run("refused", exe1, work, L"--texture 300 --image refused.tga");
  Run("fonts", exe1, work, L"--list-fonts");
  Run("atlas", exe1, work, L"atlas --font \"Liberation Sans\" --size 32 --chars ascii --output atlas.fnt");
  Run("sdf", exe1, work, L"atlas --font \"Liberation Sans\" --size 24 --chars ascii --sdf 8 --padding 1 --output sdf.fnt");

  const char* const files[] = {"grid.tga", "grid.dat", "tga8.tga", "tga8.dat", "raw.raw", "raw.ini",
                               "tga32.tga", "bmp.bmp", "bmp.dat", "appdata.raw", "refused.tga",
                               "atlas.fnt", "atlas_0.png", "sdf.fnt", "sdf_0.png"};
  for (const char* f : files) Dump(f, work + L"\\" + std::wstring(f, f + std::char_traits<char>::length(f)));
  if (GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0) RunWindow(work, full);
  Dump("prog1.ini", prog1 + L"\\Runefold.INI");
  Dump("appdata.ini", std::wstring(appData) + L"\\Runefold\\Runefold.INI");
  std::printf("@@done\n");
  return 0;
}
