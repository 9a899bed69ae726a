// Choosing the animation each part plays, and handing the animation records out.
#pragma once

#include <cstdint>
#include <string_view>

#include "players/md3_player.h"

namespace zarn {

// The number of animation records GetModelMD3DataANI announces, and so the most it writes.
inline constexpr int32_t kMd3AnimationRecords = 25;

// Makes the first animation of that name (compared without regard to case) the part's current
// one and returns its start frame; without such an animation nothing changes and the result is
// the part's animation count.
int32_t SelectMd3Animation(Md3Part& part, std::string_view name);

// The legs and torso codes of GetModelMD3ani (0 to 24) applied in the engine's order.
int32_t SelectMd3Animations(Md3Player& player, int32_t legsCode, int32_t torsoCode);

// Copies up to kMd3AnimationRecords records at a stride of 272 bytes; `bytes` of each (264 or
// 272) are written.
void CopyMd3Animations(const Md3Part& part, size_t bytes, ZARN_MD3_ANIMATION* out);

}  // namespace zarn
