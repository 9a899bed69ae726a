// The rigid box: an explicit integrator over a box with a diagonal body inertia. A plane contact
// becomes one impulse at the average of the deepest corners, spread as a force over the step,
// plus a positional correction.
#pragma once

#include <span>

#include "ZarnMathLIB/physics.h"

namespace zarn::physics {

// Corners whose height along the contact normal lies within this of the lowest corner's count
// as equally low: a box resting on a face touches with the face's centre, not one corner.
inline constexpr float kLowestCornerTolerance = 0.0001f;
// The lowest point counts as touching the plane up to this far above it, so a box resting
// exactly on the surface keeps its contact through rounding.
inline constexpr float kContactTolerance = 0.00001f;
// A solid box's moment of inertia about an axis is m (a^2 + b^2) / 12, with a and b the two
// extents across it; 1/12 rounded to single precision.
inline constexpr float kBoxInertiaFactor = 0.083333336f;

// What a plane test found. The step hands it back rather than leaving it somewhere for the
// caller to read, so bodies carry no state outside their own records.
struct PlaneContact {
  bool touched = false;
  VECTOR point{};    // the average of the lowest corners along the normal
  float depth = 0;   // n . point - offset: negative below the plane
};

void ResetBody(RIGIDBODY3D& body);
void AddForceAt(RIGIDBODY3D& body, VECTOR point, VECTOR force);
// Average of the corners lowest along d (within kLowestCornerTolerance of the lowest).
VECTOR LowestCorners(const RIGIDBODY3D& body, VECTOR d);
// A bounce impulse at p along n, turned into a force over body.timeStep; nothing when separating.
void ApplyContactImpulse(RIGIDBODY3D& body, VECTOR p, VECTOR n);
// Plane test and response: on contact an impulse at the contact point and a positional
// correction of `correction` times the depth.
PlaneContact BoxContactStep(RIGIDBODY3D& body, VECTOR n, float offset);
// One whole step against the plane n . p = offset; returns what the step's plane test found.
PlaneContact StepAgainstPlane(RIGIDBODY3D& body, VECTOR n, float offset, float dt, float gravity,
                              float damping);
// One step per triangle until one touches; returns the number of steps made.
int StepAgainstTriangles(RIGIDBODY3D& body, std::span<const ZARN_VERTEX2> vertices, float dt, float gravity,
                         float damping);

}  // namespace zarn::physics
