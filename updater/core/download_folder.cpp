#include "core/download_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/platform_files.h"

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

bool ListsName(const std::string& ledger, const std::string& name) {
  for (std::size_t at = 0; at < ledger.size();) {
    const auto end = std::min(ledger.find('\n', at), ledger.size());
    if (ledger.compare(at, end - at, name) == 0 && end - at == name.size()) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

bool LedgerLists(const std::filesystem::path& folder, const std::string& name) {
  return ListsName(ReadLedger(folder), name);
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

bool RecordOwnDownload(const std::filesystem::path& folder, const std::string& name) {
  std::string ledger = ReadLedger(folder);
  if (ListsName(ledger, name)) return true;
  if (!ledger.empty() && ledger.back() != '\n') ledger.push_back('\n');
  ledger.append(name).push_back('\n');
  if (ledger.size() > kMaxLedgerSize) return false;
  return ReplaceFileWhole(folder / kDownloadLedgerName, ledger);
}

}  // namespace zarnx
