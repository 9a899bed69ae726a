#include "support/files.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace zarn::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "zarn_test_XXXXXX").string();
  // mkdtemp makes the folder with a name no other process holds; the fallback keeps a test
  // running (its writes will then fail visibly) where that is impossible.
  path_ = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path() / "zarn_test_unwritable";
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::File(std::string_view name) const { return (path_ / name).string(); }

std::string TempDir::Write(std::string_view name, std::span<const uint8_t> bytes) const {
  const std::string path = File(name);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) return {};
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return {};
  return path;
}

std::string TempDir::Write(std::string_view name, std::string_view text) const {
  return Write(name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

const TempDir& ProcessTempDir() {
  static const TempDir dir;
  return dir;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string DataFile(std::string_view relative) {
  return (fs::path(ZARN_TEST_DATA_DIR) / relative).string();
}

std::vector<std::string> AssimpModels(std::string_view folder, std::initializer_list<std::string_view> extensions) {
  std::vector<std::string> files;
  const fs::path dir = fs::path("/usr/share/assimp/models") / folder;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

fs::path OpenArenaDir() {
  if (const char* env = std::getenv("ZARN_OPENARENA_DIR"); env && *env) return env;
  return fs::path(ZARN_TESTDATA_DIR) / "openarena";
}

std::vector<fs::path> OpenArenaMaps() {
  std::vector<fs::path> maps;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(OpenArenaDir() / "maps", ec)) {
    if (e.path().extension() == ".bsp") maps.push_back(e.path());
  }
  std::sort(maps.begin(), maps.end());
  return maps;
}

std::vector<fs::path> CompleteOpenArenaPlayers() {
  std::vector<fs::path> dirs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(OpenArenaDir() / "models" / "players", ec)) {
    const fs::path& d = entry.path();
    bool complete = entry.is_directory();
    for (const char* f : {"head.md3", "upper.md3", "lower.md3", "head_default.skin", "upper_default.skin",
                          "lower_default.skin", "animation.cfg"}) {
      complete = complete && fs::exists(d / f);
    }
    if (complete) dirs.push_back(d);
  }
  std::sort(dirs.begin(), dirs.end());
  return dirs;
}

}  // namespace zarn::test
