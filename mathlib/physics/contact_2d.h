// The pair contact of the 2D world, in two halves: the search (separating axes with a swept time
// of impact, then one or two contact pairs) and the resolution (overlap removal and impulses).
// The world step keeps what the search needs of each body from one pair to the next.
#pragma once

#include "physics/rigid_body_2d.h"

namespace zarn::physics {

// The tolerances of the contact search.
// Edges shorter than this (squared) have no direction, so they give no separating axis.
inline constexpr float kMinEdgeLengthSquared2D = 1e-20f;
// Above this squared relative speed the perpendicular of the relative velocity is an axis too.
inline constexpr float kSweptAxisSpeedSquared2D = 0.00001f;
// Apart on an axis and closing slower than this along it: apart for the whole step.
inline constexpr float kMinClosingSpeed2D = 1e-07f;
// Corners within this distance of a body's extreme along the normal form its support feature.
inline constexpr float kSupportTolerance2D = 0.001f;
// Edges sharing less than this along the tangent touch at one point, not along a segment.
inline constexpr float kMinEdgeOverlap2D = 1e-6f;
// The bounding circles of a pair count as clearly apart only beyond this margin on the sum of
// their radii (relative part and least part), so rounding never hides a contact.
inline constexpr float kApartMarginScale2D = 1e-3f;
inline constexpr float kApartMarginMin2D = 1e-4f;

// What the search needs of a body that only moves: its usable corner count, the radius of its
// corners about its origin, whether any of its edges has a length, and the box of its corners
// for its present turn. When the body is the first of a searched pair (the frame of the search),
// the separating axes of its own outline, its extent along each and their lengths are found once
// and kept here. All but the box follow from the outline alone, so a shape kept from an earlier
// step keeps them while the outline stays the same to the bit.
struct ContactShape2D {
  int corners = 0;
  float reach = 0.0f;
  // The box of the corners about the origin, in world axes.
  float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
  bool hasEdge = false;
  int axisCount = -1;  // -1 until the axes are found
  bool lengthsKnown = false;
  int outlineCount = -1;  // the outline the fields were found for; -1 for none yet
  // The four axes of a four-corner outline as lanes, beside the header, for the four-lane
  // search: x, y, lo, hi, and (once lengthsKnown) length and inverse length.
  float quad[6][4];
  VEC2 axes[kMaxCorners2D];
  float lo[kMaxCorners2D];
  float hi[kMaxCorners2D];
  float length[kMaxCorners2D];
  float inverseLength[kMaxCorners2D];  // FastInvSqrt of the squared length
  VEC2 outline[kMaxCorners2D];
};
ContactShape2D ShapeOf(const RIGIDBODY2D& b);
// The same into a shape kept from an earlier step.
void SetShape(const RIGIDBODY2D& b, ContactShape2D& shape);

struct ContactPair2D {
  VEC2 pa;  // on a, world space
  VEC2 pb;  // on b
};

struct Contact2D {
  float t = 0.0f;  // time of impact within the step, or the (negative) least penetration
  VEC2 n{};        // world space, from a towards b
  int pairCount = 0;
  ContactPair2D pairs[2];
};

// What the screen of a pair reads of a body, packed: a world step keeps one per body (a whole
// world in a few cache lines) and brings position and velocity up to date after each contact.
struct ScreenBody2D {
  VEC2 position;
  VEC2 velocity;
  float minX, minY, maxX, maxY;  // the shape's corner box
  float reach;
  bool isStatic;
  bool hasCorners;
  bool hasEdge;
};
inline ScreenBody2D ScreenOf(const RIGIDBODY2D& b, const ContactShape2D& s) {
  return {b.position, b.velocity, s.minX, s.minY, s.maxX, s.maxY, s.reach, IsStatic(b), s.corners > 0, s.hasEdge};
}

// Whether the bodies' bounding circles (about their origins) stay clearly apart over the step.
// Such a pair has a separating axis that no impact within dt crosses, so the full search would
// find nothing either; this only spares its work in a world where most pairs are far apart.
inline bool ClearlyApart(const ScreenBody2D& a, const ScreenBody2D& b, float dt) {
  const float reach = a.reach + b.reach;
  const VEC2 d = b.position - a.position;
  const VEC2 s = (b.velocity - a.velocity) * dt;
  // Closest approach of the centres along the relative path d + u s, u in [0, 1].
  const float ss = Dot(s, s);
  float u = ss > 0.0f ? -Dot(d, s) / ss : 0.0f;
  u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
  const VEC2 closest = d + s * u;
  const float margin = reach * kApartMarginScale2D + kApartMarginMin2D;
  return Dot(closest, closest) > (reach + margin) * (reach + margin);
}

// Whether the bodies' corner boxes (in world axes) stay clearly apart over the step, with the
// same margin as the circles. Tighter than the circles for long bodies (a floor) and for bodies
// side by side; the same reasoning makes it safe: apart boxes mean apart outlines, and then one
// of the search's axes keeps them apart for the whole step.
inline bool BoxesApart(const ScreenBody2D& a, const ScreenBody2D& b, float dt) {
  const float margin = (a.reach + b.reach) * kApartMarginScale2D + kApartMarginMin2D;
  const VEC2 d = b.position - a.position;
  const VEC2 s = (b.velocity - a.velocity) * dt;
  // b's box relative to a, over its path d + u s (u in [0, 1]).
  const float loX = d.x + b.minX + (s.x < 0.0f ? s.x : 0.0f);
  const float hiX = d.x + b.maxX + (s.x > 0.0f ? s.x : 0.0f);
  const float loY = d.y + b.minY + (s.y < 0.0f ? s.y : 0.0f);
  const float hiY = d.y + b.maxY + (s.y > 0.0f ? s.y : 0.0f);
  // Written so that a NaN anywhere answers "not apart".
  return loX - a.maxX > margin || a.minX - hiX > margin || loY - a.maxY > margin || a.minY - hiY > margin;
}

// Whether the pair has no candidate axis at all (only then does the full search report it).
inline bool HasNoAxis(const ScreenBody2D& a, const ScreenBody2D& b) {
  const VEC2 v = a.velocity - b.velocity;
  return !a.hasEdge && !b.hasEdge && !(Dot(v, v) > kSweptAxisSpeedSquared2D);
}

// Whether the search can find anything for the pair: not both static, both with corners, and
// not clearly apart (or with no axis, which the search reports).
inline bool MayTouch(const ScreenBody2D& a, const ScreenBody2D& b, float dt) {
  if (a.isStatic && b.isStatic) return false;
  if (!a.hasCorners || !b.hasCorners) return false;  // nothing to touch
  return !(BoxesApart(a, b, dt) || ClearlyApart(a, b, dt)) || HasNoAxis(a, b);
}
inline bool MayTouch(const RIGIDBODY2D& a, const ContactShape2D& sa, const RIGIDBODY2D& b,
                     const ContactShape2D& sb, float dt) {
  return MayTouch(ScreenOf(a, sa), ScreenOf(b, sb), dt);
}

// The contact between a and b within dt, if any; the bodies are not changed. A pair with no
// axis to test prints the library's "Error" line and has no contact.
bool FindContact(const RIGIDBODY2D& a, ContactShape2D& sa, const RIGIDBODY2D& b,
                 const ContactShape2D& sb, float dt, Contact2D& out);
// The same for a pair that MayTouch.
bool SearchContact(const RIGIDBODY2D& a, ContactShape2D& sa, const RIGIDBODY2D& b,
                   const ContactShape2D& sb, float dt, Contact2D& out);

// Removes the overlap of a found contact and applies its impulses.
void ResolveContact(RIGIDBODY2D& a, RIGIDBODY2D& b, const Contact2D& contact);

}  // namespace zarn::physics
