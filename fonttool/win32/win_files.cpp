#include "win_files.h"

#include "win_text.h"

#include <windows.h>

#include <algorithm>
#include <shlobj.h>

namespace runefold::win {
namespace {

std::string SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : L"error " + std::to_wstring(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return Utf8(text);
}

std::string Failure(const std::wstring& path, DWORD code) { return Utf8(path) + ": " + SystemMessage(code); }

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Whether the file can be written, or made when it does not exist (and then removed again).
bool CanWrite(const std::wstring& path) {
  if (IsFolder(path)) return false;
  const bool existed = Exists(path);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  if (!existed) DeleteFileW(path.c_str());
  return true;
}

}  // namespace

std::optional<std::string> WriteWholeFile(const std::wstring& path, std::string_view bytes) {
  if (path == L"-") {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || !WriteAll(out, bytes))
      return "standard output: " + SystemMessage(GetLastError());
    return std::nullopt;
  }
  if (IsFolder(path)) return Utf8(path) + ": is a folder";
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return Failure(path, ERROR_ACCESS_DENIED);
  const std::wstring temporary = path + L".runefold-new";
  HANDLE h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Failure(path, GetLastError());
  const bool ok = WriteAll(h, bytes) && FlushFileBuffers(h);
  const DWORD code = GetLastError();
  CloseHandle(h);
  if (!ok) {
    DeleteFileW(temporary.c_str());
    return Failure(path, code);
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD moveCode = GetLastError();
    DeleteFileW(temporary.c_str());
    return Failure(path, moveCode);
  }
  return std::nullopt;
}

std::optional<std::string> ReadWholeFile(const std::wstring& path, std::size_t limit) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER size{};
  std::optional<std::string> result;
  if (GetFileSizeEx(h, &size) && size.QuadPart >= 0 && static_cast<unsigned long long>(size.QuadPart) <= limit) {
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t at = 0;
    while (at < bytes.size()) {
      DWORD got = 0;
      if (!ReadFile(h, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &got, nullptr) || got == 0) break;
      at += got;
    }
    bytes.resize(at);
    result = std::move(bytes);
  }
  CloseHandle(h);
  return result;
}

std::wstring ProgramFolder() {
  std::wstring path(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::wstring ProgramBaseName() {
  std::wstring path(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  const std::size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return name.empty() ? std::wstring(L"Runefold") : name;
}

std::wstring SettingsFilename() {
  std::wstring folder = ProgramFolder();
  if (folder.empty() || folder.back() != L'\\') folder += L'\\';
  const std::wstring beside = folder + ProgramBaseName() + L".INI";
  if (CanWrite(beside)) return beside;
  wchar_t appData[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData))) return beside;
  const std::wstring userFolder = std::wstring(appData) + L"\\Runefold";
  CreateDirectoryW(userFolder.c_str(), nullptr);
  const std::wstring user = userFolder + L"\\" + ProgramBaseName() + L".INI";
  if (!Exists(user) && Exists(beside) && !IsFolder(beside)) CopyFileW(beside.c_str(), user.c_str(), TRUE);
  return user;
}

}  // namespace runefold::win
