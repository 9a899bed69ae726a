// The entities a viewer cares about, read from the level's entity text: where players start
// (with the direction they face) and where items lie. Positions are converted to the frame
// GetQ3BSP_INFO loads the level in: (x, y, z) -> (x, z, -y).
#pragma once

#include <string>
#include <vector>

#include "ZarnMathLIB.h"

namespace viewer {

struct LevelEntity {
  std::string classname;
  VECTOR origin{0, 0, 0};
  float yaw = 0;  // radians about the up axis, 0 facing +x, from the "angle" key (degrees)
};

// Every entity with an "origin" key, in file order. Blocks that are not closed, keys without a
// value and numbers that do not parse are skipped; nothing is read past the text.
std::vector<LevelEntity> ParseLevelEntities(const std::string& text);

bool IsPlayerStart(const LevelEntity& e);
bool IsItem(const LevelEntity& e);

}  // namespace viewer
