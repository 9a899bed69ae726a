// The private folder on Windows: the user's profile already belongs to the user alone, so what
// is checked here is that the folder is a real folder and a name is a plain file, never a link
// or junction that could lead elsewhere.
#include "core/download_folder.h"

#include <windows.h>

#include <system_error>

namespace zarnx {
namespace {

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

DWORD Attributes(const std::filesystem::path& path) {
  return ::GetFileAttributesW(path.wstring().c_str());
}

}  // namespace

std::string CheckPrivateFolder(const std::filesystem::path& folder) {
  const std::string where = "The download folder " + folder.string();
  const DWORD attributes = Attributes(folder);
  if (attributes == kNoAttributes) return where + " does not exist.";
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return where + " is a link; the updater downloads only into a folder of its own.";
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return where + " is not a folder.";
  return {};
}

std::string PreparePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error && Attributes(folder) == kNoAttributes)
    return "The download folder " + folder.string() + " cannot be created.";
  return CheckPrivateFolder(folder);
}

bool MayTakeName(const std::filesystem::path& folder, const std::string& name) {
  const DWORD attributes = Attributes(folder / name);
  if (attributes == kNoAttributes) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
         LedgerLists(folder, name);
}

}  // namespace zarnx
