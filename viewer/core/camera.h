// The viewer's camera in the level's frame (GetQ3BSP_INFO's (x, z, -y): y up, right-handed).
// The matrices are the library's row-vector kind (p' = p x M); the projection maps depth to
// OpenGL's [-1, 1], so CalculateFrustum's near plane (column 4 + column 3) is the real one.
#pragma once

#include "ZarnMathLIB.h"

namespace viewer {

struct Camera {
  VECTOR eye{0, 0, 0};
  float yaw = 0;    // radians about +y, 0 looking along +x, growing toward -z
  float pitch = 0;  // radians, positive looking up
  float fovY = 1.2f;
  float zNear = 4;
  float zFar = 16384;
};

VECTOR Forward(float yaw, float pitch);
// The horizontal direction of a yaw and its right-hand side.
VECTOR Heading(float yaw);
VECTOR RightOf(float yaw);

MATRIX ViewMatrix(const Camera& c);
MATRIX ProjectionMatrix(const Camera& c, float aspect);

// The world direction through a point of the picture given in normalised device coordinates
// (x right, y up, both -1 to 1); a unit vector.
VECTOR RayThrough(const Camera& c, float aspect, float ndcX, float ndcY);

// Yaw and pitch that look from eye at target.
void LookAt(Camera& c, const VECTOR& target);

}  // namespace viewer
