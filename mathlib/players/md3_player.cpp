/*
 * Keeps the library-wide MD3 player table and loads players from a directory in a fixed sequence.
 * The sequence is the head, upper and lower models, then their default skins, then animation.cfg,
 * then the tag links, and it stops at the first file that is missing or fails to parse. Each load
 * makes a new player the occupant of slot 0. It then destroys every owned player that no slot
 * still names, returning that player's frame arrays to the pool that ParseMd3 draws from.
 * Releasing a player frees its mesh data but keeps the player object and its counts.
 */
#include "players/md3_player.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/slot_tables.h"
#include "io/byte_reader.h"
#include "io/file_image.h"
#include "players/md3_animation_cfg.h"
#include "players/md3_skin.h"
#include "players/md3_tags.h"

namespace zarn {

namespace {

// The table holds references; the players themselves are owned here so that the start and stop
// calls can forget a slot without destroying what it named.
struct Md3Store {
  // Non-owning pointers into owned; null marks an empty slot.
  std::array<Md3Player*, kSlotTableSize> slots{};
  std::vector<std::unique_ptr<Md3Player>> owned;
  Md3ArrayPool pool;  // the frame arrays of released players, for the next load
};

Md3Store& Store() {
  static Md3Store store;
  return store;
}

// Clears only the references; the players they named are destroyed by the next load's
// DropUnreachable.
void ResetMd3Slots() { Store().slots.fill(nullptr); }

// Runs the registration during static initialization; the stored value itself is never read.
[[maybe_unused]] const bool kMd3SlotsRegistered = RegisterSlotTableReset(&ResetMd3Slots);

// A player no slot refers to can never be named again by the engine.
void DropUnreachable(Md3Store& store) {
  std::erase_if(store.owned, [&](const std::unique_ptr<Md3Player>& p) {
    if (std::find(store.slots.begin(), store.slots.end(), p.get()) != store.slots.end()) return false;
    // The frame arrays go to the pool before the player is destroyed, so a later parse can reuse
    // them, up to the pool's byte cap.
    for (Md3Part& part : p->parts) store.pool.GiveMeshes(part);
    return true;
  });
}

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

bool ReadPart(const char* directory, std::string_view name, Md3Part& part) {
  const auto image = ReadFileImage(Md3FileName(directory, "", name).c_str());
  // A failed parse leaves the part as it was.
  return image && ParseMd3(*image, part, &Store().pool) == Md3Status::kOk;
}

bool ReadText(const std::string& path, std::string& text) {
  const auto image = ReadFileImage(path.c_str());
  if (!image) return false;
  // The whole file is copied as raw bytes, with no terminator or encoding handling.
  text.assign(reinterpret_cast<const char*>(image->data()), image->size());
  return true;
}

}  // namespace

Md3Player* Md3Slot(int32_t index) {
  if (index < 0 || index >= kSlotTableSize) return nullptr;
  return Store().slots[size_t(index)];
}

Md3Part* Md3PartByNumber(Md3Player& player, int32_t number) {
  switch (number) {
    case 1: return &player.parts[kMd3Legs];
    case 2: return &player.parts[kMd3Torso];
    case 3: return &player.parts[kMd3Head];
    case 4: return &player.parts[kMd3Weapon];
    default: return nullptr;
  }
}

std::string Md3FileName(const char* directory, std::string_view prefix, std::string_view name) {
  std::string path = NativePath(directory);
  path += kSeparator;
  path += prefix;
  path += name;
  return path;
}

void WriteMd3Skin(const Md3Part& part, ZARN_MD3_SKIN* answer) {
  if (!answer) return;
  // With no materials the texture name is left untouched and the count is 0.
  if (!part.materials.empty()) CopyName(answer->textureName, part.materials.front());
  answer->materialCount = static_cast<int32_t>(part.materials.size());
}

void AddMd3Textures(Md3Player& player, const Md3Part& part) {
  for (const std::string& name : part.materials) {
    // The linear search keeps each name once, in the order first seen.
    if (std::find(player.textures.begin(), player.textures.end(), name) == player.textures.end())
      player.textures.push_back(name);
  }
}

Md3Player& LoadMd3Player(const char* directory, ZARN_MD3_SKIN* legsSkin, ZARN_MD3_SKIN* torsoSkin,
                         ZARN_MD3_SKIN* headSkin) {
  Md3Store& store = Store();
  // The new player is owned and placed in slot 0 before DropUnreachable runs, so it survives. The
  // previous slot-0 player is destroyed unless another slot names it.
  store.owned.push_back(std::make_unique<Md3Player>());
  Md3Player& player = *store.owned.back();
  store.slots[0] = &player;
  DropUnreachable(store);
  // A null directory leaves an empty player in slot 0.
  if (!directory) return player;

  auto& parts = player.parts;
  // Parts that loaded before a failure keep their data, and later parts stay empty.
  if (!ReadPart(directory, "head.md3", parts[kMd3Head]) ||
      !ReadPart(directory, "upper.md3", parts[kMd3Torso]) ||
      !ReadPart(directory, "lower.md3", parts[kMd3Legs])) {
    return player;
  }

  const struct {
    const char* file;
    int32_t part;
  } skins[] = {{"lower_default.skin", kMd3Legs},
               {"upper_default.skin", kMd3Torso},
               {"head_default.skin", kMd3Head}};
  std::string text;
  for (const auto& skin : skins) {
    // A missing skin file ends the load before any skin answer is written.
    if (!ReadText(Md3FileName(directory, "", skin.file), text)) return player;
    ApplyMd3Skin(text, parts[size_t(skin.part)]);
  }
  for (int32_t p : {kMd3Legs, kMd3Torso, kMd3Head}) AddMd3Textures(player, parts[size_t(p)]);
  WriteMd3Skin(parts[kMd3Legs], legsSkin);
  WriteMd3Skin(parts[kMd3Torso], torsoSkin);
  WriteMd3Skin(parts[kMd3Head], headSkin);

  // Without animation.cfg the player has no animations and no tag links.
  if (!ReadText(Md3FileName(directory, "", "animation.cfg"), text)) return player;
  ParseMd3AnimationConfig(text, parts[kMd3Torso].animations, parts[kMd3Legs].animations);

  LinkMd3Tag(parts[kMd3Legs], "tag_torso", kMd3Torso);
  LinkMd3Tag(parts[kMd3Torso], "tag_head", kMd3Head);
  return player;
}

bool LoadMd3Weapon(Md3Player& player, const char* directory, const char* weapon,
                   ZARN_MD3_SKIN* weaponSkin) {
  if (!directory || !weapon) return false;
  Md3Part part;
  Md3ArrayPool& pool = Store().pool;
  // The weapon name is the prefix and ".md3" the name, so "gun" reads
  // "<directory><separator>gun.md3".
  const auto image = ReadFileImage(Md3FileName(directory, weapon, ".md3").c_str());
  if (!image || ParseMd3(*image, part, &pool) != Md3Status::kOk) return false;
  std::string text;
  if (!ReadText(Md3FileName(directory, weapon, ".shader"), text)) {
    // The parsed arrays go back to the pool, since the part is discarded.
    pool.GiveMeshes(part);
    return false;
  }
  ApplyMd3ShaderList(text, part);
  // The old weapon's arrays go to the pool before the new part replaces it.
  pool.GiveMeshes(player.parts[kMd3Weapon]);
  player.parts[kMd3Weapon] = std::move(part);
  AddMd3Textures(player, player.parts[kMd3Weapon]);
  WriteMd3Skin(player.parts[kMd3Weapon], weaponSkin);
  LinkMd3Tag(player.parts[kMd3Torso], "tag_weapon", kMd3Weapon);
  return true;
}

bool ReleaseMd3Player(Md3Player& player) {
  // A second release changes nothing and returns false.
  if (player.released) return false;
  for (Md3Part& part : player.parts) {
    Store().pool.GiveMeshes(part);
    for (Md3Mesh& mesh : part.meshes) {
      // Swapping with an empty vector frees the storage itself, which clear would keep.
      std::vector<VEC2>().swap(mesh.texCoords);
      std::vector<int32_t>().swap(mesh.triangles);
    }
    std::vector<Md3Tag>().swap(part.tags);
    std::vector<int32_t>().swap(part.links);
  }
  // The counts remain, but with empty arrays WriteMd3Triangles returns 0 for this player.
  player.released = true;
  return true;
}

}  // namespace zarn
