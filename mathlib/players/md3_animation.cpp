/*
 * Selects animation records on player parts from the engine's numeric codes, and copies a part's
 * records out to the caller. The code table's order fixes which number names which animation.
 * Selection is a case-insensitive name lookup in the part's list, so it only finds records that
 * the animation table has added to that part.
 */
#include "players/md3_animation.h"

#include <cstring>

#include "io/text_scanner.h"

namespace zarn {

namespace {

// Codes 0 to 24: the death animations move both halves, 6 to 12 the torso, 13 to 24 the legs.
constexpr const char* kAnimationNames[kMd3AnimationRecords] = {
    "BOTH_DEATH1",   "BOTH_DEAD1",   "BOTH_DEATH2", "BOTH_DEAD2",  "BOTH_DEATH3",
    "BOTH_DEAD3",    "TORSO_GESTURE", "TORSO_ATTACK", "TORSO_ATTACK2", "TORSO_DROP",
    "TORSO_RAISE",   "TORSO_STAND",  "TORSO_STAND2", "LEGS_WALKCR", "LEGS_WALK",
    "LEGS_RUN",      "LEGS_BACK",    "LEGS_SWIM",   "LEGS_JUMP",   "LEGS_LAND",
    "LEGS_JUMPB",    "LEGS_LANDB",   "LEGS_IDLE",   "LEGS_IDLECR", "LEGS_TURN"};

bool In(int32_t code, int32_t first, int32_t last) { return code >= first && code <= last; }

}  // namespace

int32_t SelectMd3Animation(Md3Part& part, std::string_view name) {
  for (size_t i = 0; i < part.animations.size(); ++i) {
    const ZARN_MD3_ANIMATION& a = part.animations[i];
    // The stored name may fill its field without a terminator, so strnlen bounds it to the field's
    // size.
    if (EqualsNoCase(std::string_view(a.name, strnlen(a.name, sizeof(a.name))), name)) {
      part.currentAnimation = static_cast<int32_t>(i);
      part.currentFrame = a.startFrame;
      return a.startFrame;
    }
  }
  // The part's current animation and frame stay as they were.
  return static_cast<int32_t>(part.animations.size());
}

int32_t SelectMd3Animations(Md3Player& player, int32_t legsCode, int32_t torsoCode) {
  Md3Part& legs = player.parts[kMd3Legs];
  Md3Part& torso = player.parts[kMd3Torso];
  // The order is: legs codes 0 to 5 act on the legs first, then torso codes 0 to 12 act on the
  // torso, then legs codes 13 to 24 act on the legs, and that last result replaces the torso's.
  // For example, legs 14 with torso 11 selects TORSO_STAND and returns the start frame of
  // LEGS_WALK. Legs codes 6 to 12 are ignored, and an out-of-range torso code is returned as
  // given.
  if (In(legsCode, 0, 5)) SelectMd3Animation(legs, kAnimationNames[legsCode]);
  int32_t torsoResult = torsoCode;
  if (In(torsoCode, 0, 12)) torsoResult = SelectMd3Animation(torso, kAnimationNames[torsoCode]);
  if (In(legsCode, 13, 24)) return SelectMd3Animation(legs, kAnimationNames[legsCode]);
  return torsoResult;
}

void CopyMd3Animations(const Md3Part& part, size_t bytes, ZARN_MD3_ANIMATION* out) {
  // Sizes above one record are rejected; the stride stays one whole record because out is indexed
  // as a typed array.
  if (!out || bytes > sizeof(ZARN_MD3_ANIMATION)) return;
  const size_t n = part.animations.size() < size_t(kMd3AnimationRecords)
                       ? part.animations.size()
                       : size_t(kMd3AnimationRecords);
  for (size_t i = 0; i < n; ++i) std::memcpy(&out[i], &part.animations[i], bytes);
}

}  // namespace zarn
