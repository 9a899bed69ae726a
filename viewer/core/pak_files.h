// The game's file system: the installed .pk3 archives (zip files) seen as one tree, later
// archives replacing files of earlier ones as the game itself does. Names are compared without
// regard to case, with '/' separators.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace viewer {

class PakFiles {
 public:
  PakFiles();
  ~PakFiles();
  PakFiles(const PakFiles&) = delete;
  PakFiles& operator=(const PakFiles&) = delete;

  // The folders searched by default: $ZARN_OPENARENA_DIRS (colon-separated), else the Debian
  // packages' baseoa and missionpack folders.
  static std::vector<std::string> DefaultFolders();

  // Adds every .pk3 of the folders (each folder's archives in name order). Returns how many
  // archives could be opened; an unreadable archive is skipped.
  int AddFolders(const std::vector<std::string>& folders);
  // Adds one archive; false when it is not a readable zip file.
  bool AddArchive(const std::string& path);

  bool Contains(const std::string& name) const;
  // The file's bytes; nothing when it is missing, damaged or larger than maxBytes.
  std::optional<std::vector<uint8_t>> Read(const std::string& name, size_t maxBytes = kDefaultMaxBytes) const;
  // Writes the file to path; false when it cannot be read or written.
  bool Extract(const std::string& name, const std::string& path) const;
  // Every file name (lower case) that starts with prefix and ends with suffix, sorted.
  std::vector<std::string> List(const std::string& prefix, const std::string& suffix) const;

  int archiveCount() const { return static_cast<int>(archives_.size()); }

  static constexpr size_t kDefaultMaxBytes = size_t{256} << 20;

 private:
  struct Entry {
    int archive;
    uint64_t position;  // the entry's place in its archive's central directory
    uint64_t numberOfFile;
    uint64_t size;
  };
  struct Archive;

  std::vector<std::unique_ptr<Archive>> archives_;
  std::unordered_map<std::string, Entry> entries_;
};

// Lower case with '\' turned into '/', the key the archive index uses.
std::string PakName(const std::string& name);

}  // namespace viewer
