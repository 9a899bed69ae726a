// Files for the tests and benchmarks: private temporary folders (never the current folder),
// whole-file reads, the project's own fixtures, and the real data sets installed from Debian
// packages (the assimp test models, the OpenArena levels and players that
// tools/extract-openarena.sh unzips).
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::test {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(std::string_view name) const;
  // Writes the file and returns its path; an empty path when it could not be written.
  std::string Write(std::string_view name, std::span<const uint8_t> bytes) const;
  std::string Write(std::string_view name, std::string_view text) const;

 private:
  std::filesystem::path path_;
};

// The test program's own temporary folder, made on first use and removed at exit.
const TempDir& ProcessTempDir();
inline std::string WriteTemp(std::string_view name, std::span<const uint8_t> bytes) {
  return ProcessTempDir().Write(name, bytes);
}
inline std::string WriteTemp(std::string_view name, std::string_view text) {
  return ProcessTempDir().Write(name, text);
}

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path);

// A fixture of the project's own, under tests/data.
std::string DataFile(std::string_view relative);

// Real files from the assimp-testmodels package below models/<folder>, with one of the given
// extensions (lower case, compared without regard to case), sorted; empty when not installed.
std::vector<std::string> AssimpModels(std::string_view folder, std::initializer_list<std::string_view> extensions);

// The unzipped OpenArena files: $ZARN_OPENARENA_DIR, else build/testdata/openarena.
std::filesystem::path OpenArenaDir();
// Every level in OpenArenaDir()/maps, sorted; empty when none are there.
std::vector<std::filesystem::path> OpenArenaMaps();
// The player folders that hold all three parts, their default skins and the animation table.
std::vector<std::filesystem::path> CompleteOpenArenaPlayers();

}  // namespace zarn::test
