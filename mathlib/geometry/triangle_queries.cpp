#include "geometry/triangle_queries.h"

#include <cmath>

#include "geometry/normalize.h"
#include "core/tolerances.h"

namespace zarn {

VECTOR TriangleCross(VECTOR a, VECTOR b, VECTOR c) noexcept { return Cross(b - a, c - a); }

LinePlaneMeeting MeetLinePlane(VECTOR a, VECTOR b, VECTOR c, VECTOR origin, VECTOR dir) noexcept {
  const VECTOR n = TriangleCross(a, b, c);
  const float k = Dot(n, dir);
  float t = 0.0f;
  bool meets = false;
  if (k != 0.0f) {
    t = (Dot(n, a) - Dot(n, origin)) / k;
    meets = true;
  }
  return {origin + dir * t, meets};
}

bool TriangleContainsCoplanarPoint(VECTOR a, VECTOR b, VECTOR c, VECTOR p) noexcept {
  // s: where the line from a through p meets the plane that holds bc and stands upright on the
  // triangle (it contains c + n).
  const VECTOR n = SafeNormalize(TriangleCross(a, b, c));
  const VECTOR s = MeetLinePlane(b, c, c + n, a, p - a).point;
  const float as = FastLength(a - s);
  if (as < FastLength(a - p) || as < FastLength(p - s)) return false;
  const float bc = FastLength(b - c);
  return bc >= FastLength(b - s) && bc >= FastLength(c - s);
}

bool RayTriangleHit(VECTOR a, VECTOR b, VECTOR c, VECTOR origin, VECTOR dir, VECTOR* out) noexcept {
  const VECTOR d = SafeNormalize(dir);
  const LinePlaneMeeting m = MeetLinePlane(a, b, c, origin, d);
  if (!m.meets) return false;
  if (!(Dot(SafeNormalize(m.point - origin), d) > 0.0f)) return false;
  if (!TriangleContainsCoplanarPoint(a, b, c, m.point)) return false;
  *out = m.point;
  return true;
}

bool TwoPointTriangleHit(VECTOR a, VECTOR b, VECTOR c, VECTOR p, VECTOR q, VECTOR* out) noexcept {
  const LinePlaneMeeting m = MeetLinePlane(a, b, c, p, p - q);
  if (!m.meets) return false;
  if (!(Dot(m.point - p, SafeNormalize(q)) > 0.0f)) return false;
  if (!TriangleContainsCoplanarPoint(a, b, c, m.point)) return false;
  *out = m.point;
  return true;
}

float RayPlaneParameter(VECTOR rOrigin, VECTOR rDir, VECTOR pOrigin, VECTOR pNormal) noexcept {
  const float c = Dot(pNormal, rDir);
  if (c == 0.0f) return -1.0f;
  return -(Dot(pNormal, rOrigin) - Dot(pNormal, pOrigin)) / c;
}

bool PointInTriangleByAngleSum(VECTOR p, VECTOR a, VECTOR b, VECTOR c) noexcept {
  const VECTOR e[3] = {SafeNormalize(p - a), SafeNormalize(p - b), SafeNormalize(p - c)};
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) {
    float d = Dot(e[i], e[(i + 1) % 3]);
    if (std::isnan(d) || d < -1.0f) d = -1.0f;
    if (d > 1.0f) d = 1.0f;
    sum += std::acos(static_cast<double>(d));
  }
  return std::fabs(sum - 6.28318491754288) <= kAngleSumTolerance;
}

VECTOR ClosestPointOnLine(VECTOR a, VECTOR b, VECTOR p) noexcept {
  const VECTOR c = p - a;
  const VECTOR v = b - a;
  const float d = FastLength(v);
  const VECTOR dir = SafeNormalize(v);
  const float t = Dot(dir, c);
  if (t < 0.0f) return a;
  if (t > d) return b;
  return a + dir * t;
}

VECTOR ClosestPointOnTriangleOutline(VECTOR a, VECTOR b, VECTOR c, VECTOR p) noexcept {
  const VECTOR candidates[3] = {ClosestPointOnLine(a, c, p), ClosestPointOnLine(c, b, p),
                                ClosestPointOnLine(b, a, p)};
  VECTOR best = candidates[0];
  float bestDistance = FastLength(p - best);
  for (int i = 1; i < 3; ++i) {
    const float d = FastLength(p - candidates[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = candidates[i];
    }
  }
  return best;
}

bool PointInSphere(VECTOR p, VECTOR centre, float radius) noexcept {
  return FastLength(p - centre) <= radius;
}

VECTOR EllipsoidSurfaceNormal(VECTOR point, VECTOR centre, VECTOR radii) noexcept {
  const VECTOR q = point - centre;
  return SafeNormalize({q.x / (radii.x * radii.x), q.y / (radii.y * radii.y),
                        q.z / (radii.z * radii.z)});
}

int ClassifyPointToPlane(VECTOR p, VECTOR planePoint, VECTOR n) noexcept {
  const float d = Dot(planePoint - p, n);
  if (d < -kOnPlaneTolerance) return 1;
  if (d > kOnPlaneTolerance) return -1;
  return 0;
}

VECTOR PolygonNormal(const POLYGON& polygon) noexcept {
  return TriangleCross(PositionOf(polygon.v[0]), PositionOf(polygon.v[1]),
                       PositionOf(polygon.v[2]));
}

void SetPolygonNormals(std::span<POLYGON> polygons) noexcept {
  for (POLYGON& poly : polygons) {
    const VECTOR n = PolygonNormal(poly);
    for (ZARN_VERTEX2& v : poly.v) {
      v.nx = n.x;
      v.ny = n.y;
      v.nz = n.z;
    }
  }
}

void BuildVertices(std::span<const POLYGON> polygons, ZARN_VERTEX* out) noexcept {
  for (const POLYGON& poly : polygons) {
    const VECTOR n = PolygonNormal(poly);
    for (const ZARN_VERTEX2& v : poly.v) *out++ = {v.x, v.y, v.z, n.x, n.y, n.z, v.tu, v.tv};
  }
}

void BuildVertices(std::span<const POLYGON> polygons, ZARN_VERTEX2* out) noexcept {
  for (const POLYGON& poly : polygons) {
    const VECTOR n = PolygonNormal(poly);
    for (const ZARN_VERTEX2& v : poly.v) {
      *out++ = {v.x, v.y, v.z, n.x, n.y, n.z, v.tu, v.tv, v.tu2, v.tv2};
    }
  }
}

}  // namespace zarn
