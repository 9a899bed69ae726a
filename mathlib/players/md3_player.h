// An MD3 player: head, torso, legs and weapon parts read from one directory, kept in the
// library-wide MD3 table whose slot 0 every load fills.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "players/md3_file.h"

namespace zarn {

// Parts in the player's own order; the exports number them 1 legs, 2 torso, 3 head, 4 weapon.
enum Md3PartIndex : int32_t { kMd3Head = 0, kMd3Torso = 1, kMd3Legs = 2, kMd3Weapon = 3 };

struct Md3Player {
  float speed = 1.0f;
  bool released = false;
  std::vector<std::string> textures;  // every part's texture names, each once
  std::array<Md3Part, 4> parts;
};

// The player in a slot of the MD3 table; null for an empty slot or an index outside 0 to 50.
Md3Player* Md3Slot(int32_t index);

// The part behind an export's part number (1 legs, 2 torso, 3 head, 4 weapon), or null.
Md3Part* Md3PartByNumber(Md3Player& player, int32_t number);

// "<directory><separator><prefix><name>" with the platform's separator.
std::string Md3FileName(const char* directory, std::string_view prefix, std::string_view name);

// The whole load: a new player in slot 0, then its files in order until one is missing or
// damaged. Returns the new player.
Md3Player& LoadMd3Player(const char* directory, ZARN_MD3_SKIN* legsSkin, ZARN_MD3_SKIN* torsoSkin,
                         ZARN_MD3_SKIN* headSkin);

// Weapon model and shader list; false (weapon part unchanged) when either is missing or damaged.
bool LoadMd3Weapon(Md3Player& player, const char* directory, const char* weapon,
                   ZARN_MD3_SKIN* weaponSkin);

void WriteMd3Skin(const Md3Part& part, ZARN_MD3_SKIN* answer);
void AddMd3Textures(Md3Player& player, const Md3Part& part);

// Releases the mesh data of every part: true when it did, false when already released.
bool ReleaseMd3Player(Md3Player& player);

}  // namespace zarn
