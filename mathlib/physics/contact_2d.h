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
// corners about its origin, and whether any of its edges has a length. When the body is the
// first of a searched pair (the frame of the search), the separating axes of its own outline,
// its extent along each and their lengths are found once and kept here.
struct ContactShape2D {
  int corners = 0;
  float reach = 0.0f;
  bool hasEdge = false;
  int axisCount = -1;  // -1 until the axes are found
  bool lengthsKnown = false;
  VEC2 axes[kMaxCorners2D];
  float lo[kMaxCorners2D];
  float hi[kMaxCorners2D];
  float length[kMaxCorners2D];
};
ContactShape2D ShapeOf(const RIGIDBODY2D& b);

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

// The contact between a and b within dt, if any; the bodies are not changed. A pair with no
// axis to test prints the library's "Error" line and has no contact.
bool FindContact(const RIGIDBODY2D& a, ContactShape2D& sa, const RIGIDBODY2D& b,
                 const ContactShape2D& sb, float dt, Contact2D& out);

// Removes the overlap of a found contact and applies its impulses.
void ResolveContact(RIGIDBODY2D& a, RIGIDBODY2D& b, Contact2D contact);

}  // namespace zarn::physics
