/*
 * Covers file and folder work on Windows. A file is written whole into a temporary beside it,
 * which is then renamed over the target. A folder counts as writable when a probe file can be
 * created in it. The user's roaming and local application-data folders come from the shell.
 */
#include "core/platform_files.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace zarnx {
namespace {

// CSIDL_FLAG_CREATE makes the folder when it is missing, and any failure gives an empty path.
std::filesystem::path ShellFolder(int which) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, which | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
    return {};
  return std::filesystem::path(path);
}

// Process id plus tick count keeps concurrent writers, and calls made one after another, from
// picking the same temporary name.
std::wstring UniqueSuffix() {
  return L"." + std::to_wstring(::GetCurrentProcessId()) + L"." +
         std::to_wstring(::GetTickCount64()) + L".new";
}

}  // namespace

bool ReplaceFileWhole(const std::filesystem::path& path, std::string_view text) {
  const std::wstring temporary = path.wstring() + UniqueSuffix();
  HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool good = true;
  for (std::string_view left = text; good && !left.empty();) {
    DWORD written = 0;
    // WriteFile takes a DWORD length, so at most 1 GiB goes per call. A write of zero bytes counts
    // as failure, which keeps the loop from spinning.
    const DWORD piece = static_cast<DWORD>(left.size() < (1u << 30) ? left.size() : (1u << 30));
    good = ::WriteFile(file, left.data(), piece, &written, nullptr) && written > 0;
    left.remove_prefix(written);
  }
  // Flushed before the rename so the target's name never points at contents held only in memory.
  // Empty text still produces an empty file.
  good = ::FlushFileBuffers(file) && good;
  ::CloseHandle(file);
  if (good)
    good = ::MoveFileExW(temporary.c_str(), path.wstring().c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  // On any failure the temporary is deleted and the target keeps its old contents.
  if (!good) ::DeleteFileW(temporary.c_str());
  return good;
}

bool FolderWritable(const std::filesystem::path& folder) {
  // Access rights on Windows are lists, not bits: trying is the only reliable answer.
  const std::wstring probe = (folder / L".zarnx-write-test").wstring() + UniqueSuffix();
  HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

std::filesystem::path UserConfigFolder() { return ShellFolder(CSIDL_APPDATA); }
std::filesystem::path UserCacheFolder() { return ShellFolder(CSIDL_LOCAL_APPDATA); }

}  // namespace zarnx
