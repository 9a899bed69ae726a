// The player's animation table (animation.cfg), split between the torso and the legs.
#pragma once

#include <string_view>
#include <vector>

#include "ZarnMathLIB.h"

namespace zarn {

// Appends the table's animations to the torso's and legs' lists. Legs-only animations are moved
// back by the legs offset: the start of the file's 14th animation line minus that of its 7th,
// taken when the first LEGS line is read (0 while either line has not been read yet). Reading
// stops at the first number that does not parse. The rest of a line after an animation's name
// is not read.
void ParseMd3AnimationConfig(std::string_view text, std::vector<ZARN_MD3_ANIMATION>& torso,
                             std::vector<ZARN_MD3_ANIMATION>& legs);

}  // namespace zarn
