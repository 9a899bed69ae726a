// Ellipsoid collide-and-slide. The scene is divided by the ellipsoid's radii (ellipsoid space,
// where the body is a unit sphere); the body travels along its velocity, stops at the nearest
// contact, slides along the touched surface and repeats for at most 30 sub-steps.
//
// The work lists (scaled polygons, contacts, the exclusion list) live in a SlideScratch that
// the caller keeps between calls, so a character moved every frame reuses the same memory.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "collision/triangle_source.h"
#include "core/vec.h"

namespace zarn::slide {

// One triangle in ellipsoid space. Its plane is formed on first use, since most polygons of a
// large list are rejected by their box before anything needs it: the normal is
// (t2 - t1) x (t1 - t0) over its length (the orientation of TriangleNormal) and the plane is
// n . x + d = 0. A triangle of zero area (or one whose normal overflows) has no plane and no
// search ever touches it.
struct ScaledPolygon {
  enum State : std::uint8_t { kPlaneUnknown, kPlane, kNoPlane };
  static constexpr float kShortEdge = 0.05f;
  VECTOR corner[3];
  VECTOR normal;  // valid in state kPlane
  float offset;
  State state;
  bool shortEdge;  // an edge shorter than 0.05: the box rejection does not apply
};

enum ContactKind : int { kFace = 1, kEdge = 2, kCorner = 3, kEmbedded = 4 };

struct Contact {
  std::uint32_t polygon;  // index into the polygon list
  VECTOR planePoint;      // the slide plane through this point ...
  VECTOR normal;          // ... with this unit normal
  float distance;         // along the unit velocity; negative for a penetration
  ContactKind kind;
};

struct SlideScratch {
  std::vector<ScaledPolygon> polygons;
  std::vector<Contact> contacts;
  std::vector<std::uint32_t> excluded;
};

// The scratch of the calling thread; its lists keep their capacity from call to call.
SlideScratch& ThreadScratch();

// Replaces *out with the triangles of the source divided by radii, leaving out those that no
// contact of a call from start with this velocity can reach (see CallReachSquared).
template <class Source>
void ScalePolygons(const Source& triangles, VECTOR radii, VECTOR start, VECTOR velocity,
                   std::vector<ScaledPolygon>* out);

// The group of nearest contacts of the unit sphere at o moving by v (ellipsoid space), skipping
// the excluded polygons. A zero v has no direction and finds nothing.
void FindNearestContacts(std::span<ScaledPolygon> polygons, VECTOR o, VECTOR v,
                         std::span<const std::uint32_t> excluded, std::vector<Contact>* contacts);

// World-space start, velocity and radii; the polygons are already scaled by the same radii.
// With the filter on, a slide that would turn the body against its original velocity stops it.
VECTOR CollideAndSlide(std::span<ScaledPolygon> polygons, VECTOR start, VECTOR velocity,
                       VECTOR radii, bool filter, SlideScratch& scratch);

// One contact search from the start: true when some contact lies closer than the length of the
// (scaled) move.
bool MoveTouches(std::span<ScaledPolygon> polygons, VECTOR start, VECTOR velocity,
                 VECTOR radii, SlideScratch& scratch);

// Radii that ellipsoid space can be built from: all three finite and greater than zero.
bool UsableRadii(VECTOR radii) noexcept;

// The reciprocals of the radii.
inline VECTOR Inverse(VECTOR radii) noexcept {
  return {1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z};
}

// Within one call the body moves at most max(|v|, 1) per sub-step (a move to a contact no
// farther than |v|, or a push out of a surface by at most 1), and |v| never grows; a search
// reaches polygons within 2 + |v| (plus the face test's tolerance). So a polygon whose box lies
// farther from the start than the squared reach returned here is never touched by the call.
// o and speed are in ellipsoid space.
float CallReachSquared(VECTOR o, float speed) noexcept;

// The triangle multiplied by inverse (the reciprocals of the radii); its plane comes later.
inline ScaledPolygon ScalePolygon(const Triangle& t, VECTOR inverse) noexcept {
  ScaledPolygon p;
  p.corner[0] = {t.p0.x * inverse.x, t.p0.y * inverse.y, t.p0.z * inverse.z};
  p.corner[1] = {t.p1.x * inverse.x, t.p1.y * inverse.y, t.p1.z * inverse.z};
  p.corner[2] = {t.p2.x * inverse.x, t.p2.y * inverse.y, t.p2.z * inverse.z};
  p.normal = {0.0f, 0.0f, 0.0f};
  p.offset = 0.0f;
  p.state = ScaledPolygon::kPlaneUnknown;
  const VECTOR e0 = p.corner[1] - p.corner[0], e1 = p.corner[2] - p.corner[1],
               e2 = p.corner[0] - p.corner[2];
  const float shortest = std::min({Dot(e0, e0), Dot(e1, e1), Dot(e2, e2)});
  p.shortEdge = shortest < ScaledPolygon::kShortEdge * ScaledPolygon::kShortEdge;
  return p;
}

// The squared distance from p to the box around the polygon's corners, or 0 for a polygon with
// an edge shorter than 0.05 (whose face test tolerance the box cannot bound).
inline float ReachDistanceSquared(const ScaledPolygon& poly, VECTOR p) noexcept {
  if (poly.shortEdge) return 0.0f;
  const VECTOR* c = poly.corner;
  const float dx = std::max({std::min({c[0].x, c[1].x, c[2].x}) - p.x, 0.0f,
                             p.x - std::max({c[0].x, c[1].x, c[2].x})});
  const float dy = std::max({std::min({c[0].y, c[1].y, c[2].y}) - p.y, 0.0f,
                             p.y - std::max({c[0].y, c[1].y, c[2].y})});
  const float dz = std::max({std::min({c[0].z, c[1].z, c[2].z}) - p.z, 0.0f,
                             p.z - std::max({c[0].z, c[1].z, c[2].z})});
  return dx * dx + dy * dy + dz * dz;
}

template <class Source>
void ScalePolygons(const Source& triangles, VECTOR radii, VECTOR start, VECTOR velocity,
                   std::vector<ScaledPolygon>* out) {
  const VECTOR inverse = Inverse(radii);
  const VECTOR o{start.x * inverse.x, start.y * inverse.y, start.z * inverse.z};
  const VECTOR v{velocity.x * inverse.x, velocity.y * inverse.y, velocity.z * inverse.z};
  const float reach = CallReachSquared(o, std::sqrt(Dot(v, v)));
  out->clear();  // keeps its capacity from the previous calls
  out->reserve(triangles.size());
  for (std::size_t k = 0; k < triangles.size(); ++k) {
    const ScaledPolygon p = ScalePolygon(triangles[k], inverse);
    if (ReachDistanceSquared(p, o) <= reach) out->push_back(p);
  }
}

}  // namespace zarn::slide
