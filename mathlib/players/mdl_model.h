// The MDL model array: five records held in place, filled in order by the loads, never
// released. A record keeps its files' bytes and reads them in place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/file_image.h"
#include "players/mdl_file.h"
#include "players/mdl_texture.h"

namespace zarn {

inline constexpr int32_t kMdlCapacity = 5;

// A file's bytes, read from disk or copied from memory.
class MdlBytes {
 public:
  MdlBytes() = default;
  explicit MdlBytes(FileImage file) : file_(std::move(file)), bytes_(file_) {}
  explicit MdlBytes(std::span<const uint8_t> bytes)
      : copy_(bytes.begin(), bytes.end()), bytes_(copy_) {}
  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  FileImage file_;
  std::vector<uint8_t> copy_;
  std::span<const uint8_t> bytes_;  // into file_ or copy_, whose blocks do not move with them
};

struct MdlModel {
  float speed = 1.0f;
  int32_t sequence = 0;
  float frame = 0.0f;
  int32_t skin = 0;
  std::array<uint8_t, 4> controllers{};
  std::array<uint8_t, 2> blends{};
  std::vector<MdlImage> textures;

  MdlBytes main;
  std::optional<MdlBytes> textureFile;
  std::vector<MdlBytes> groups;  // group g (1 and up) at g - 1
  MdlLayout layout;
  MdlSkins skins;

  // Group g's file image (group 0: the main file); empty when not loaded.
  std::vector<std::span<const uint8_t>> GroupImages() const;
};

// Checks every file of a model and builds its record. `groups` holds the files of groups 1 and
// up; when `groupsRequired`, each group the main file names must be among them.
bool BuildMdlModel(MdlBytes main, std::optional<MdlBytes> textureFile, std::vector<MdlBytes> groups,
                   bool groupsRequired, MdlModel& out);

// Reads the main file and, as the model needs them, its texture file and (withGroups) its
// sequence-group files, named after the path.
bool ReadMdlModel(const char* path, bool withGroups, MdlModel& out);

// The texture file and group file names: the path with its last four characters replaced.
std::optional<std::string> MdlSiblingName(const std::string& path, const std::string& ending);

// The library's MDL array.
struct MdlStore {
  std::array<MdlModel, kMdlCapacity> models;
  int32_t count = 0;
  double clock = 0.0;  // seconds at the last mesh request of any model
};
MdlStore& Mdls();
MdlModel* MdlAt(int32_t index);  // null unless a loaded model

// Loads into the next record: the new count, or 0 (count unchanged) when the load fails or all
// five records are taken.
int32_t LoadMdlModel(const char* path, bool withGroups, int32_t* textureCount, int32_t* meshCount);

}  // namespace zarn
