// The two geometric tests the level queries share with the rest of the library, in the shape
// the level code calls them: the frustum box test on six loose values and the sphere test on a
// polygon given as corner array and count.
#pragma once

#include <span>

#include "collision/triangle.h"
#include "geometry/frustum.h"

namespace zarn::q3 {

// The box must have min <= max on every axis (the level keeps its boxes sorted for that).
inline int BoxInFrustum(const FRUSTUM& f, float x0, float y0, float z0, float x1, float y1, float z1) {
  return zarn::BoxInFrustum(f, BBOX{x0, y0, z0, x1, y1, z1}) ? 1 : 0;
}

inline bool SpherePolygonTest(const VECTOR* corners, VECTOR centre, int n, float radius) {
  return zarn::SpherePolygonTest(std::span<const VECTOR>(corners, static_cast<size_t>(n)), centre, radius);
}

}  // namespace zarn::q3
