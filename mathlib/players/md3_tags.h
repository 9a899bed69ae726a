// Tags attach one player part to another: the legs carry the torso at "tag_torso", the torso
// carries the head at "tag_head" and the weapon at "tag_weapon".
#pragma once

#include <cstdint>
#include <string_view>

#include "players/md3_file.h"

namespace zarn {

// Records `target` (a part in player order) as attached to the part's tag of that name,
// compared without regard to case. False when the part has no such tag.
bool LinkMd3Tag(Md3Part& part, std::string_view tagName, int32_t target);

// The part attached to the named tag, or -1.
int32_t LinkedMd3Part(const Md3Part& part, std::string_view tagName);

}  // namespace zarn
