#include "core/download_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace zarnx {
namespace {

// A ledger far larger than any list of setup names is not the updater's.
constexpr std::size_t kMaxLedgerSize = 64 * 1024;

std::string ReadLedger(const std::filesystem::path& folder) {
  std::ifstream in(folder / kDownloadLedgerName, std::ios::binary);
  std::string text;
  std::istreambuf_iterator<char> it(in), end;
  for (; in && it != end && text.size() <= kMaxLedgerSize; ++it) text.push_back(*it);
  return text.size() > kMaxLedgerSize ? std::string() : text;
}

bool LedgerLists(const std::string& ledger, const std::string& name) {
  for (std::size_t at = 0; at < ledger.size();) {
    const auto end = std::min(ledger.find('\n', at), ledger.size());
    if (ledger.compare(at, end - at, name) == 0 && end - at == name.size()) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

std::string CheckPrivateFolder(const std::filesystem::path& folder) {
  struct stat info {};
  const std::string where = "The download folder " + folder.string();
  if (::lstat(folder.c_str(), &info) != 0) return where + " does not exist.";
  if (S_ISLNK(info.st_mode)) return where + " is a link; the updater downloads only into a folder of its own.";
  if (!S_ISDIR(info.st_mode)) return where + " is not a folder.";
  if (info.st_uid != ::geteuid()) return where + " belongs to another user.";
  if ((info.st_mode & 077) != 0)
    return where + " may be read or changed by other users; remove it and the updater makes a "
                   "private one.";
  return {};
}

std::string PreparePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!folder.parent_path().empty()) std::filesystem::create_directories(folder.parent_path(), error);
  // mkdir with 700 from the start: there is no moment at which others could enter it.
  if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
    return "The download folder " + folder.string() + " cannot be created.";
  return CheckPrivateFolder(folder);
}

void RemoveStalePartFiles(const std::filesystem::path& folder) {
  if (!CheckPrivateFolder(folder).empty()) return;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::string_view suffix = kPartSuffix;
    if (name.size() > suffix.size() + 1 && name.front() == '.' &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        it->is_regular_file(error) && !it->is_symlink(error)) {
      std::error_code ignored;
      std::filesystem::remove(it->path(), ignored);
    }
  }
}

bool MayTakeName(const std::filesystem::path& folder, const std::string& name) {
  struct stat info {};
  if (::lstat((folder / name).c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid() &&
         LedgerLists(ReadLedger(folder), name);
}

bool RecordOwnDownload(const std::filesystem::path& folder, const std::string& name) {
  std::string ledger = ReadLedger(folder);
  if (LedgerLists(ledger, name)) return true;
  if (!ledger.empty() && ledger.back() != '\n') ledger.push_back('\n');
  ledger.append(name).push_back('\n');
  if (ledger.size() > kMaxLedgerSize) return false;
  QSaveFile file(QString::fromStdString((folder / kDownloadLedgerName).string()));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QByteArray::fromStdString(ledger));
  return file.commit();
}

}  // namespace zarnx
