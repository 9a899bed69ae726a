#include "posed_model.h"

#include <cmath>

namespace viewer {

MATRIX PlaceLevelModel(const VECTOR& origin, float yaw) {
  // Row 0 is where the model's +x goes: the heading (cos, 0, -sin); the rows stay a rotation.
  const float c = std::cos(yaw), s = std::sin(yaw);
  return MATRIX{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, origin.x, origin.y, origin.z, 1};
}

MATRIX PlaceQuakeModel(const VECTOR& origin, float yaw) {
  // (x, y, z) -> (x, z, -y) first: model +y (left) goes to -z before the turn, model +z to +y.
  const float c = std::cos(yaw), s = std::sin(yaw);
  return MATRIX{c, 0, -s, 0, -s, 0, -c, 0, 0, 1, 0, 0, origin.x, origin.y, origin.z, 1};
}

}  // namespace viewer
