#include "support/level_views.h"

#include <cmath>

#include "level/q3_visibility.h"

namespace zarn::test {

namespace {

constexpr float kNearPlane = 4.0f;

// The plane through `eye` (moved `offset` along the normal's opposite) with the unit normal of n.
PLANE PlaneThrough(VECTOR eye, VECTOR n, float offset) {
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  n = {n.x / length, n.y / length, n.z / length};
  return PLANE{n.x, n.y, n.z, -(n.x * eye.x + n.y * eye.y + n.z * eye.z) + offset};
}

}  // namespace

FRUSTUM AcceptAllFrustum() {
  FRUSTUM f{};
  for (PLANE& p : f.planes) p = {0, 0, 0, 1};
  return f;
}

FRUSTUM HorizontalView(VECTOR eye, VECTOR forward, float range) {
  const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  const VECTOR f = length > 0 ? VECTOR{forward.x / length, 0, forward.z / length} : VECTOR{1, 0, 0};
  const VECTOR r{-f.z, 0, f.x}, u{0, 1, 0};
  FRUSTUM fr;
  // Each side plane leans 45 degrees from the view direction: a 90-degree view both ways.
  fr.planes[0] = PlaneThrough(eye, {f.x - r.x, f.y - r.y, f.z - r.z}, 0);
  fr.planes[1] = PlaneThrough(eye, {f.x + r.x, f.y + r.y, f.z + r.z}, 0);
  fr.planes[2] = PlaneThrough(eye, {f.x + u.x, f.y + u.y, f.z + u.z}, 0);
  fr.planes[3] = PlaneThrough(eye, {f.x - u.x, f.y - u.y, f.z - u.z}, 0);
  fr.planes[4] = PlaneThrough(eye, {-f.x, -f.y, -f.z}, range);
  fr.planes[5] = PlaneThrough(eye, f, -kNearPlane);
  return fr;
}

std::vector<VECTOR> CandidatePlaces(const zarn::q3::Level& level, std::span<const VECTOR> points,
                                    size_t leafStride) {
  std::vector<VECTOR> places(points.begin(), points.end());
  for (size_t i = 0; i < level.leaves.size(); i += leafStride > 0 ? leafStride : 1) {
    const Q3BSP_LEAF& l = level.leaves[i];
    places.push_back({0.5f * static_cast<float>(l.minimum[0] + l.maximum[0]),
                      0.5f * static_cast<float>(l.minimum[1] + l.maximum[1]),
                      0.5f * static_cast<float>(l.minimum[2] + l.maximum[2])});
  }
  return places;
}

std::vector<VECTOR> OpenPlaces(const zarn::q3::Level& level, std::span<const VECTOR> places) {
  std::vector<VECTOR> open;
  for (const VECTOR& p : places) {
    const int32_t leaf = zarn::q3::FindLeaf(level, p);
    if (leaf >= 0 && level.leaves[static_cast<size_t>(leaf)].cluster >= 0) open.push_back(p);
  }
  return open;
}

}  // namespace zarn::test
