// Reading the .pk3 archives with minizip. Every archive stays open for the viewer's lifetime;
// files are found through one index built from the central directories.
#include "pak_files.h"

#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace viewer {

// One open archive. The destructor closes the minizip handle, so the handle lives exactly as long
// as its Archive in archives_.
struct PakFiles::Archive {
  explicit Archive(unzFile f) : file(f) {}
  ~Archive() { unzClose(file); }
  unzFile file;
  mutable std::mutex lock;  // minizip keeps a current-file cursor per handle
};

// The lookup key: backslashes become slashes and letters are lowered, e.g. "Models\\Foo.MD3"
// becomes "models/foo.md3".
std::string PakName(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

PakFiles::PakFiles() = default;
PakFiles::~PakFiles() = default;

std::vector<std::string> PakFiles::DefaultFolders() {
  // A colon-separated list from the environment replaces the default folders, and empty fields are
  // skipped.
  if (const char* dirs = std::getenv("ZARN_OPENARENA_DIRS"); dirs && *dirs) {
    std::vector<std::string> out;
    std::stringstream list(dirs);
    for (std::string dir; std::getline(list, dir, ':');) {
      if (!dir.empty()) out.push_back(dir);
    }
    return out;
  }
  return {"/usr/share/games/openarena/baseoa", "/usr/share/games/openarena/missionpack"};
}

int PakFiles::AddFolders(const std::vector<std::string>& folders) {
  int added = 0;
  for (const std::string& folder : folders) {
    std::vector<std::string> pk3s;
    std::error_code ec;
    // An unreadable folder sets ec and yields no entries instead of throwing.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
      if (PakName(e.path().extension().string()) == ".pk3") pk3s.push_back(e.path().string());
    }
    // Archives are added in name order within each folder. A later archive overwrites earlier
    // entries of the same name, so later names and later folders win.
    std::sort(pk3s.begin(), pk3s.end());
    for (const std::string& pk3 : pk3s) added += AddArchive(pk3) ? 1 : 0;
  }
  return added;
}

bool PakFiles::AddArchive(const std::string& path) {
  unzFile file = unzOpen64(path.c_str());
  if (!file) return false;
  auto archive = std::make_unique<Archive>(file);
  const int index = static_cast<int>(archives_.size());
  std::vector<std::pair<std::string, Entry>> found;
  for (int rc = unzGoToFirstFile(file); rc == UNZ_OK; rc = unzGoToNextFile(file)) {
    unz_file_info64 info{};
    char name[512];
    // Returning here destroys archive, which closes the handle; none of this archive's entries are
    // indexed.
    if (unzGetCurrentFileInfo64(file, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (info.size_filename >= sizeof(name)) continue;  // a name this long is no game file
    const std::string key = PakName(name);
    // Entries ending in a slash are folders and are not indexed.
    if (key.empty() || key.back() == '/') continue;
    unz64_file_pos pos{};
    if (unzGetFilePos64(file, &pos) != UNZ_OK) return false;
    // The saved directory position lets Read jump straight to the entry later, without scanning.
    found.push_back({key, Entry{index, pos.pos_in_zip_directory, pos.num_of_file, info.uncompressed_size}});
  }
  archives_.push_back(std::move(archive));
  // Entries are indexed only once the whole directory has been read without error.
  for (auto& [key, entry] : found) entries_[key] = entry;
  return true;
}

bool PakFiles::Contains(const std::string& name) const { return entries_.count(PakName(name)) != 0; }

std::optional<std::vector<uint8_t>> PakFiles::Read(const std::string& name, size_t maxBytes) const {
  const auto it = entries_.find(PakName(name));
  // maxBytes is compared with the directory's uncompressed size before anything is allocated.
  if (it == entries_.end() || it->second.size > maxBytes) return std::nullopt;
  const Archive& archive = *archives_[static_cast<size_t>(it->second.archive)];
  // The lock holds from the seek to the close, so concurrent reads of one archive cannot move each
  // other's cursor.
  std::lock_guard<std::mutex> hold(archive.lock);
  unz64_file_pos pos{it->second.position, it->second.numberOfFile};
  if (unzGoToFilePos64(archive.file, &pos) != UNZ_OK || unzOpenCurrentFile(archive.file) != UNZ_OK) {
    return std::nullopt;
  }
  // The size comes from the directory; the data must match it exactly, no more and no less.
  std::vector<uint8_t> bytes(static_cast<size_t>(it->second.size));
  size_t done = 0;
  bool good = true;
  while (done < bytes.size()) {
    // Reads in pieces of at most 1 MiB, since unzReadCurrentFile takes an unsigned length.
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 1u << 20));
    const int n = unzReadCurrentFile(archive.file, bytes.data() + done, chunk);
    if (n <= 0) {
      good = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  uint8_t extra = 0;
  // Any byte beyond the directory size means the entry is longer than recorded.
  if (good && unzReadCurrentFile(archive.file, &extra, 1) != 0) good = false;
  if (unzCloseCurrentFile(archive.file) != UNZ_OK) good = false;  // CRC mismatch
  if (!good) return std::nullopt;
  return bytes;
}

bool PakFiles::Extract(const std::string& name, const std::string& path) const {
  const auto bytes = Read(name);
  if (!bytes) return false;
  std::error_code ec;
  // Parent folders are created first; the file is truncated, and false is returned when writing
  // fails.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  return static_cast<bool>(out);
}

std::vector<std::string> PakFiles::List(const std::string& prefix, const std::string& suffix) const {
  const std::string p = PakName(prefix), s = PakName(suffix);
  std::vector<std::string> out;
  for (const auto& [key, entry] : entries_) {
    // A key matches when it starts with prefix and ends with suffix without the two overlapping;
    // both are normalized the same way keys are.
    if (key.size() >= p.size() + s.size() && key.compare(0, p.size(), p) == 0 &&
        key.compare(key.size() - s.size(), s.size(), s) == 0) {
      out.push_back(key);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace viewer
