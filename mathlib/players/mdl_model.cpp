/*
 * Loads studio models into a fixed store. ReadMdlModel gathers the files from disk: the main file,
 * a sibling ending "T.mdl" when the header lists no textures, and numbered group siblings "01.mdl"
 * and up. BuildMdlModel checks them, converts the textures and sets the controllers, and only then
 * moves the bytes into the record. LoadMdlModel places a successful read in the next free slot.
 */
#include "players/mdl_model.h"

#include <cstdio>

#include "players/mdl_controllers.h"

namespace zarn {

// Index g matches the group number, so the list is only as long as the group files actually held.
std::vector<std::span<const uint8_t>> MdlModel::GroupImages() const {
  std::vector<std::span<const uint8_t>> images;
  images.push_back(main.bytes());
  for (const MdlBytes& g : groups) images.push_back(g.bytes());
  return images;
}

bool BuildMdlModel(MdlBytes main, std::optional<MdlBytes> textureFile, std::vector<MdlBytes> groups,
                   bool groupsRequired, MdlModel& out) {
  MdlModel m;
  if (!ValidateMdlMain(main.bytes(), m.layout)) return false;
  const bool ownTextures = m.layout.header.textureCount > 0;
  // A model with its own textures ignores any texture file passed in, so none is kept.
  if (ownTextures) textureFile.reset();
  if (!ownTextures && !textureFile) return false;
  const std::span<const uint8_t> skinSource = ownTextures ? main.bytes() : textureFile->bytes();
  if (!ValidateMdlSkins(skinSource, m.skins) ||
      !CheckMdlSkinRefs(main.bytes(), m.layout, m.skins)) {
    return false;
  }
  const int32_t groupCount = m.layout.header.groupCount;
  // A group count of 3 means groups 1 and 2 come from files (group 0 is the main file), so 2 are
  // expected; fewer pass unless required, more never pass.
  if (groupsRequired && groups.size() < size_t(groupCount > 1 ? groupCount - 1 : 0)) return false;
  if (groups.size() > size_t(groupCount > 1 ? groupCount - 1 : 0)) return false;
  for (size_t g = 0; g < groups.size(); ++g) {
    // Entry g carries group g + 1.
    if (!ValidateMdlGroup(groups[g].bytes(), m.layout, static_cast<int32_t>(g + 1))) return false;
  }

  m.textures.reserve(m.skins.textures.size());
  for (const MdlTexture& t : m.skins.textures) {
    // The 768-byte palette follows the index block; a 64 x 32 texture has 2048 index bytes, then
    // its palette at pixelOffset + 2048.
    const uint64_t pixels = uint64_t(t.width) * uint64_t(t.height);
    m.textures.push_back(ConvertMdlTexture(skinSource.subspan(size_t(t.pixelOffset), size_t(pixels)),
                                           skinSource.subspan(size_t(t.pixelOffset + pixels), 768),
                                           t.width, t.height));
  }
  // The four controllers start from the value 0.0, as SetMdlController sets them.
  for (int32_t k = 0; k < 4; ++k) SetMdlController(m.layout.controllers, m.controllers, k, 0.0f);
  // Bytes move in only after every check, and out is assigned last, so a failed build leaves out
  // unchanged.
  m.main = std::move(main);
  m.textureFile = std::move(textureFile);
  m.groups = std::move(groups);
  out = std::move(m);
  return true;
}

std::optional<std::string> MdlSiblingName(const std::string& path, const std::string& ending) {
  // Shorter paths give no sibling; "guard.mdl" with "T.mdl" gives "guardT.mdl".
  if (path.size() < 4) return std::nullopt;
  return path.substr(0, path.size() - 4) + ending;
}

bool ReadMdlModel(const char* path, bool withGroups, MdlModel& out) {
  if (!path) return false;
  auto mainFile = ReadFileImage(path);
  if (!mainFile) return false;
  MdlBytes main(std::move(*mainFile));
  MdlHeader header{};
  // Only the header is read here, to decide which files to fetch; BuildMdlModel validates it in
  // full.
  if (!ByteReader(main.bytes()).Read(0, header)) return false;

  const std::string name = NativePath(path);
  std::optional<MdlBytes> textureFile;
  if (header.textureCount == 0) {
    const auto sibling = MdlSiblingName(name, "T.mdl");
    auto file = sibling ? ReadFileImage(sibling->c_str()) : std::nullopt;
    if (!file) return false;
    textureFile.emplace(std::move(*file));
  }
  std::vector<MdlBytes> groups;
  if (withGroups) {
    // The header's count is checked against the main file (104 bytes per group record) before
    // it drives any file name.
    if (header.groupCount < 0 || header.groupOffset < 0 ||
        !ByteReader(main.bytes()).HasArray(uint64_t(header.groupOffset),
                                           uint64_t(header.groupCount), kMdlSequenceGroupSize)) {
      return false;
    }
    for (int32_t g = 1; g < header.groupCount; ++g) {
      char ending[24];
      // Group 1 gives "01.mdl" and group 12 gives "12.mdl".
      std::snprintf(ending, sizeof(ending), "%02d.mdl", g);
      const auto sibling = MdlSiblingName(name, ending);
      auto file = sibling ? ReadFileImage(sibling->c_str()) : std::nullopt;
      if (!file) return false;
      groups.emplace_back(std::move(*file));
    }
  }
  // Any missing group file has already failed above, so requiring the groups here only holds the
  // count to the header.
  return BuildMdlModel(std::move(main), std::move(textureFile), std::move(groups), withGroups, out);
}

MdlStore& Mdls() {
  static MdlStore store;
  return store;
}

MdlModel* MdlAt(int32_t index) {
  MdlStore& store = Mdls();
  if (index < 0 || index >= store.count) return nullptr;
  return &store.models[size_t(index)];
}

int32_t LoadMdlModel(const char* path, bool withGroups, int32_t* textureCount, int32_t* meshCount) {
  MdlStore& store = Mdls();
  // A full store fails before any file is read.
  if (store.count >= kMdlCapacity) return 0;
  MdlModel model;
  if (!ReadMdlModel(path, withGroups, model)) return 0;
  store.models[size_t(store.count)] = std::move(model);
  if (textureCount) *textureCount = static_cast<int32_t>(store.models[size_t(store.count)].textures.size());
  // No sub-model is chosen before the first mesh request.
  if (meshCount) *meshCount = 0;
  // The returned count is one more than the new record's index.
  return ++store.count;
}

}  // namespace zarn
