// Triangle routines shared by the mesh queries, the collide-and-slide, the octree, the swept
// tests, the level collision and the shadow volumes.
//
// Arithmetic is single precision unless a routine says otherwise. Lengths are the library's
// fast lengths (s * FastInvSqrt(s) of the squared length s, 0 when s is 0).
//
// Two normal orientations exist and callers rely on both:
// - TriangleNormal(p0, p1, p2) = normalise((p2 - p0) x (p1 - p0)), used by every sphere query
//   and by the segment tests;
// - TrianglePlane(p0, p1, p2) uses (p1 - p0) x (p2 - p0), the opposite side.
//
// Degenerate triangles: a triangle whose cross product has a squared length that is zero,
// subnormal or not finite has no usable normal. The literal TriangleNormal then gives
// non-numbers; every test below that takes a triangle treats it as "no contact" and never hands
// a non-number out.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <span>

#include "core/vec.h"
#include "core/tolerances.h"

namespace zarn {

struct Triangle {
  VECTOR p0, p1, p2;
};

// v divided by its fast length; the zero vector gives non-numbers (callers guard).
VECTOR FastNormalize(VECTOR v) noexcept;

// The literal normal, non-numbers for a degenerate triangle.
VECTOR TriangleNormal(VECTOR p0, VECTOR p1, VECTOR p2) noexcept;

// The same normal, or false (and *n untouched) when the triangle is degenerate.
bool TryTriangleNormal(VECTOR p0, VECTOR p1, VECTOR p2, VECTOR* n) noexcept;

// -(n . p): the plane through p with normal n is n . x + D = 0.
inline float PlaneOffset(VECTOR n, VECTOR p) noexcept { return -Dot(n, p); }

struct PlaneEquation {
  VECTOR n;  // unit normal
  float d;   // n . x + d = 0 on the plane
};

// n = (p1 - p0) x (p2 - p0) scaled by 1 / length (opposite to TriangleNormal), d = -(n . p0).
PlaneEquation TrianglePlane(VECTOR p0, VECTOR p1, VECTOR p2) noexcept;

// Whether the segment p0-p1 crosses the plane of the triangle (TriangleNormal, offset through
// corner 0): the signed distances' product must be negative, so an end point lying exactly on
// the plane is no crossing. The plane is handed out either way when the triangle has one.
struct SegmentPlaneCrossing {
  PlaneEquation plane;
  bool crosses;
};
SegmentPlaneCrossing SegmentPlaneTest(const Triangle& t, VECTOR p0, VECTOR p1) noexcept;

// Where the line p0 + s * normalise(p1 - p0) meets the plane (n, d): the numerator -(n.p0 + d)
// and the final step in double precision; p0 when the direction is parallel to the plane.
VECTOR SegmentPlanePoint(VECTOR n, VECTOR p0, VECTOR p1, float d) noexcept;

// arccos((u . v) / (|u| |v|)), the quotient in single precision and the arc cosine in double;
// 0 instead of a non-number (a zero vector, a quotient just beyond 1).
double VectorAngle(VECTOR u, VECTOR v) noexcept;

// The angles between the vectors from p to consecutive corners, summed in double, reach
// 0.9999 * 2 pi (6.282556988648868). An empty polygon contains nothing. A point exactly on an
// edge counts as inside; a point on a corner does not (its angles become 0).
bool PointInPolygonByAngles(VECTOR p, std::span<const VECTOR> corners) noexcept;

// The segment crosses the plane of the polygon's first three corners at a point inside the
// polygon. Polygons with fewer than three corners are never hit. The form with a result also
// hands out the plane (TriangleNormal orientation) and the crossing point.
struct SegmentPolygonHit {
  PlaneEquation plane;
  VECTOR point;
};
bool SegmentPolygonTest(std::span<const VECTOR> corners, VECTOR p0, VECTOR p1) noexcept;
bool SegmentPolygonTest(std::span<const VECTOR> corners, VECTOR p0, VECTOR p1,
                        SegmentPolygonHit* hit) noexcept;
bool SegmentTriangleTest(const Triangle& t, VECTOR p0, VECTOR p1) noexcept;
bool SegmentTriangleTest(const Triangle& t, VECTOR p0, VECTOR p1, SegmentPolygonHit* hit) noexcept;

// Quick rejections ahead of the exact tests. They work on the unnormalised cross product (no
// square root, no division) and answer true only when the exact test is certain to say no:
// the margin (a thousandth of the radius plus 1e-5 of the largest coordinate involved) is far
// wider than the rounding of the exact path, so they never change an answer, only its cost.
// - the sphere cannot cut the triangle's plane (|distance| >= r for certain);
// - both segment ends lie on the same side of the plane, away from it.
// (Inline: they run once per triangle in every brute-force walk.)
inline float MaxAbs(VECTOR v) noexcept {
  return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

inline bool SphereClearlyOffPlane(const Triangle& t, VECTOR centre, float r) noexcept {
  const VECTOR c = Cross(t.p2 - t.p0, t.p1 - t.p0);
  const float e = Dot(c, centre - t.p0);  // distance times |c|
  const float bound = ScreenReach(std::fabs(r), std::max(MaxAbs(centre), MaxAbs(t.p0)));
  return e * e > bound * bound * Dot(c, c);
}

inline bool SegmentClearlyOffPlane(const Triangle& t, VECTOR p0, VECTOR p1) noexcept {
  const VECTOR c = Cross(t.p2 - t.p0, t.p1 - t.p0);
  const float e0 = Dot(c, p0 - t.p0);
  const float e1 = Dot(c, p1 - t.p0);
  const float tol = CoordinateRounding(std::max({MaxAbs(p0), MaxAbs(p1), MaxAbs(t.p0)})) + FLT_MIN;
  const float limit = tol * tol * Dot(c, c);
  return e0 * e1 > 0.0f && e0 * e0 > limit && e1 * e1 > limit;
}

// p lies so far outside the box of the corners that no angle-sum test can call it inside: for
// three corners the angles' sum is the perimeter of a spherical triangle in a hemisphere, short
// of a full turn by far more than the test's tolerance once p is a tenth of the box's size away.
// For polygons of other corner counts it never answers true.
bool PointClearlyOutsidePolygon(VECTOR p, std::span<const VECTOR> corners) noexcept;

// The same test for the crossing point of the segment p0-p1 before it is computed, on the axes
// where p0 and p1 agree: there the crossing point's coordinate is exactly p0's (vertical height
// probes, level sight lines). Never true for polygons of other than three corners.
bool SegmentClearlyBesidePolygon(VECTOR p0, VECTOR p1, std::span<const VECTOR> corners) noexcept;

// No point of the corners' box lies within r of the centre, so no edge can.
bool CentreClearlyAwayFromEdges(VECTOR centre, std::span<const VECTOR> corners, float r) noexcept;

// The sum of VectorAngle over consecutive corner pairs, in double.
double PolygonAngleSum(VECTOR p, std::span<const VECTOR> corners) noexcept;

// Point of segment ab closest to p (t <= 0 gives a, t >= |ab| gives b). A zero-length segment
// gives non-numbers; EdgeSphereTest turns that into "no contact".
VECTOR NearestPointOnSegment(VECTOR a, VECTOR b, VECTOR p) noexcept;

enum SphereSide : int { kSphereBehind = 0, kSphereIntersecting = 1, kSphereInFront = 2 };

// distance = n . centre + PlaneOffset(n, planePoint), handed out in *distance;
// |distance| < r intersects, distance >= r is in front, anything else behind.
int ClassifySphereToPlane(VECTOR centre, VECTOR n, VECTOR planePoint, float r,
                          float* distance) noexcept;

// Some edge of the closed polygon passes closer than r to the centre (first edge wins).
bool EdgeSphereTest(VECTOR centre, std::span<const VECTOR> corners, float r) noexcept;

// The push that puts the sphere's surface on the plane, on the side the centre is on.
VECTOR CollisionOffset(VECTOR n, float r, float distance) noexcept;

// The sphere-against-triangle core: the sphere cuts the triangle's plane (TriangleNormal) and
// either its centre projects inside the triangle or an edge passes closer than edgeRadius.
// The sphere queries use edgeRadius = r / 2; SpherePolygonTest and SphereMeshPush the full r.
struct SphereContact {
  VECTOR normal;  // TriangleNormal of the triangle
  VECTOR offset;  // CollisionOffset: centre + offset rests the sphere on the plane
  float distance;
};
bool SphereTriangleContact(const Triangle& t, VECTOR centre, float r, float edgeRadius,
                           SphereContact* contact) noexcept;

// The core over a polygon of any corner count: the first three corners define the plane, the
// inside and edge tests use all corners, the edge radius is r. Used by the level collision.
bool SpherePolygonTest(std::span<const VECTOR> corners, VECTOR centre, float r) noexcept;

// *out = centre, then the triangles 3k, 3k+1, 3k+2 in order (a trailing incomplete triple is
// ignored): at the first one the sphere touches (full edge radius) *out = centre + offset and
// the result is true. Used by the octree.
bool SphereMeshPush(VECTOR* out, VECTOR centre, std::span<const ZARN_VERTEX2> vertices,
                    float r) noexcept;

}  // namespace zarn
