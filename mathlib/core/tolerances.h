// The library's geometric tolerances, in one place.
//
// Two kinds live here:
// - Decision tolerances: the fixed constants that decide an answer (a point counts as inside a
//   triangle when its angles sum to a full turn within kAngleSumTolerance, and so on). They are
//   part of what callers see: changing one changes results.
// - Screening margins: the slack that quick rejections ahead of an exact test add to a reach, so
//   that a rejection happens only where the exact test is certain to say no. They never change
//   an answer, only its cost; they only need to be wider than the rounding of the exact path.
//
// Physics keeps its own named constants beside its step (physics/*.h): they are parameters of
// the model rather than tolerances of a test. The level's trace keeps its surface epsilon
// beside the trace (level/q3_trace.h) for the same reason.
#pragma once

namespace zarn {

// --- decision tolerances ---------------------------------------------------------------------

// Angle-sum point-in-triangle tests: the three angles seen from the point sum to a full turn
// within this many radians.
inline constexpr double kAngleSumTolerance = 0.005;

// A point closer than this to a plane (along its normal) lies on it.
inline constexpr float kOnPlaneTolerance = 0.001f;

// Two triangle planes meet (are not parallel) when the squared length of their normals' cross
// product exceeds this.
inline constexpr float kParallelPlanesTolerance = 0.005f;

// --- screening margins -----------------------------------------------------------------------

// Relative slack on a distance a rejection compares against.
inline constexpr double kReachSlack = 1.001;
// Rounding of float coordinates, relative to the largest magnitude involved.
inline constexpr double kCoordinateRounding = 1e-5;

inline constexpr float kReachSlackF = static_cast<float>(kReachSlack);

// Angle-sum tests, screened by boxes: a point a tenth of the corners' box size outside that box
// cannot have angles summing to a full turn (for three corners the sum is the perimeter of a
// spherical triangle in a hemisphere, short of a turn by far more than kAngleSumTolerance).
inline constexpr double kAngleSumCertainlyOutside = 0.1;
// A contact point that an angle-sum test accepts lies within about a ten-thousandth of the
// triangle's size outside it; screens allow ten times that.
inline constexpr double kAngleSumContactReach = 1e-3;

// Each margin is used in float and double code; the float values must be exactly the literals
// the float code was written with, or the screens would move by an ulp.
static_assert(static_cast<float>(kReachSlack) == 1.001f);
static_assert(static_cast<float>(kCoordinateRounding) == 1e-5f);

// How far a rounding of coordinates of size `magnitude` can move a computed distance.
template <class T>
constexpr T CoordinateRounding(T magnitude) noexcept {
  return static_cast<T>(kCoordinateRounding) * magnitude;
}

// A reach widened by the slack and by the rounding of coordinates of size `magnitude`: beyond
// it, the exact test cannot find a contact. The one margin formula of the collision screens.
template <class T>
constexpr T ScreenReach(T reach, T magnitude) noexcept {
  return reach * static_cast<T>(kReachSlack) + CoordinateRounding(magnitude);
}

}  // namespace zarn
