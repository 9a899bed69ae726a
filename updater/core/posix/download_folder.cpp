// The private folder on a POSIX file system: owner and mode bits.
#include "core/download_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zarnx {

// lstat does not follow links, so a symbolic link is reported as a link. An empty string means the
// folder passed every check.
std::string CheckPrivateFolder(const std::filesystem::path& folder) {
  struct stat info {};
  const std::string where = "The download folder " + folder.string();
  if (::lstat(folder.c_str(), &info) != 0) return where + " does not exist.";
  if (S_ISLNK(info.st_mode)) return where + " is a link; the updater downloads only into a folder of its own.";
  if (!S_ISDIR(info.st_mode)) return where + " is not a folder.";
  if (info.st_uid != ::geteuid()) return where + " belongs to another user.";
  // 077 covers every group and other permission bit; any one of them set is refused, so 750 and
  // 701 fail as well as 777.
  if ((info.st_mode & 077) != 0)
    return where + " may be read or changed by other users; remove it and the updater makes a "
                   "private one.";
  return {};
}

std::string PreparePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // Errors creating the parents are ignored here; they show up as mkdir failing below.
  if (!folder.parent_path().empty()) std::filesystem::create_directories(folder.parent_path(), error);
  // mkdir with 700 from the start: there is no moment at which others could enter it.
  if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
    return "The download folder " + folder.string() + " cannot be created.";
  return CheckPrivateFolder(folder);
}

// A name that does not exist yet may be taken. An existing one must be a regular file with a
// single hard link, owned by this user and listed by LedgerLists. Any other lstat error refuses
// the name.
bool MayTakeName(const std::filesystem::path& folder, const std::string& name) {
  struct stat info {};
  if (::lstat((folder / name).c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid() &&
         LedgerLists(folder, name);
}

}  // namespace zarnx
