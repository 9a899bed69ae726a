// MD3 player exports: thin adapters over the player store. Each one that can allocate catches
// everything, so no exception reaches the engine.
#include "core/export.h"
#include "players/md3_animation.h"
#include "players/md3_player.h"

ZARN_EXPORT int32_t ZARN_CALL GetModelMD3(const char* directory, ZARN_MD3_SKIN* legsSkin,
                                          ZARN_MD3_SKIN* torsoSkin, ZARN_MD3_SKIN* headSkin) {
  // Every exception is swallowed and the result is always 0, so how far the load got shows only
  // through the skin answers it wrote.
  try {
    zarn::LoadMd3Player(directory, legsSkin, torsoSkin, headSkin);
  } catch (...) {
  }
  return 0;
}

ZARN_EXPORT uint8_t ZARN_CALL GetModelMD3weapon(int32_t player, const char* directory,
                                                const char* weapon, ZARN_MD3_SKIN* weaponSkin) {
  try {
    zarn::Md3Player* p = zarn::Md3Slot(player);
    // Returns 1 only when the slot holds a player and the weapon model and its shader list both
    // loaded.
    return p && zarn::LoadMd3Weapon(*p, directory, weapon, weaponSkin) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

ZARN_EXPORT int32_t ZARN_CALL GetModelMD3Data(int32_t player, ZARN_VERTEX* vertices, int32_t mesh,
                                              int32_t frame, int32_t part) {
  zarn::Md3Player* p = zarn::Md3Slot(player);
  // An empty slot or a part number outside 1 to 4 makes the result 0.
  zarn::Md3Part* q = p ? zarn::Md3PartByNumber(*p, part) : nullptr;
  return q ? zarn::WriteMd3Triangles(*q, mesh, frame, vertices) : 0;
}

ZARN_EXPORT int32_t ZARN_CALL GetModelMD3numMESH(int32_t player, int32_t part) {
  zarn::Md3Player* p = zarn::Md3Slot(player);
  zarn::Md3Part* q = p ? zarn::Md3PartByNumber(*p, part) : nullptr;
  return q ? static_cast<int32_t>(q->meshes.size()) : 0;
}

// The second argument is ignored; the result is the part's header frame count.
ZARN_EXPORT int32_t ZARN_CALL GetModelMD3numAnim(int32_t player, int32_t, int32_t part) {
  zarn::Md3Player* p = zarn::Md3Slot(player);
  zarn::Md3Part* q = p ? zarn::Md3PartByNumber(*p, part) : nullptr;
  return q ? q->frameCount : 0;
}

ZARN_EXPORT int32_t ZARN_CALL GetModelMD3DataANI(int32_t player, int32_t part,
                                                 ZARN_MD3_ANIMATION* records) {
  zarn::Md3Player* p = zarn::Md3Slot(player);
  zarn::Md3Part* q = p ? zarn::Md3PartByNumber(*p, part) : nullptr;
  if (q) {
    // The head's records go out whole; the others without their frames-per-second field.
    const size_t bytes = part == 3 ? sizeof(ZARN_MD3_ANIMATION)
                                   : offsetof(ZARN_MD3_ANIMATION, framesPerSecond);
    zarn::CopyMd3Animations(*q, bytes, records);
  }
  // Returns 25 whether or not any records were written, and however many the part has.
  return zarn::kMd3AnimationRecords;
}

ZARN_EXPORT int32_t ZARN_CALL GetModelMD3ani(int32_t player, int32_t legs, int32_t torso) {
  zarn::Md3Player* p = zarn::Md3Slot(player);
  // Returns -1 for an empty slot; otherwise returns the start frame chosen by SelectMd3Animations.
  return p ? zarn::SelectMd3Animations(*p, legs, torso) : -1;
}

ZARN_EXPORT void ZARN_CALL GetModelMD3speed(int32_t player, int32_t value) {
  // The value is converted to float and stored on the player.
  if (zarn::Md3Player* p = zarn::Md3Slot(player)) p->speed = static_cast<float>(value);
}

ZARN_EXPORT int32_t ZARN_CALL GetModelMD3mesh(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                              int32_t, int32_t) {
  // Ignores every argument and always returns 0.
  return 0;
}

ZARN_EXPORT uint8_t ZARN_CALL GetModelMD3free(int32_t player) {
  zarn::Md3Player* p = zarn::Md3Slot(player);
  // The sense is inverted: 0 means the player was released, 1 means the slot was empty or the
  // player was already released.
  return p && zarn::ReleaseMd3Player(*p) ? 0 : 1;
}
