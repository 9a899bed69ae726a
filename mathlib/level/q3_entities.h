// Entity positions of a level: the "origin" lines of the entity text, read line by line the way
// the engine's tools always have (integer coordinates, one key and value per line).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ZarnMathLIB/records.h"

namespace zarn::q3 {

struct EntityOrigin {
  int32_t x, y, z;  // in the file's axes
};

// Reads every line of the text, whatever its length: real maps carry long message, music and
// target lines among their entities. A line whose first whitespace-separated token contains
// "origin" is an origin line; its next three tokens give x (after the opening quote), y and z,
// each as the integer value of its leading sign and digits (fractions dropped, 0 without digits).
std::vector<EntityOrigin> ParseEntityOrigins(std::span<const char> text);

// The engine's axes for GetQ3BSP_INFO: (x, z, -y); for GetQ3BSP_EntitiesPOS: (-x, z, -y).
VECTOR OriginForLevel(EntityOrigin o);
VECTOR OriginForEntityQuery(EntityOrigin o);

}  // namespace zarn::q3
