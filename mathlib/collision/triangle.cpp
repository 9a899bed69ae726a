#include "collision/triangle.h"

#include "core/tolerances.h"
#include "core/fast_math.h"

namespace zarn {
namespace {

float FastLength(VECTOR v) noexcept { return FastLengthFromSquared(Dot(v, v)); }

VECTOR DivideBy(VECTOR v, float len) noexcept { return {v.x / len, v.y / len, v.z / len}; }

// A squared length from which a finite unit normal can be formed.
bool UsableSquaredLength(float s) noexcept { return s >= FLT_MIN && s <= FLT_MAX; }

}  // namespace

VECTOR FastNormalize(VECTOR v) noexcept { return DivideBy(v, FastLength(v)); }

VECTOR TriangleNormal(VECTOR p0, VECTOR p1, VECTOR p2) noexcept {
  return FastNormalize(Cross(p2 - p0, p1 - p0));
}

bool TryTriangleNormal(VECTOR p0, VECTOR p1, VECTOR p2, VECTOR* n) noexcept {
  const VECTOR c = Cross(p2 - p0, p1 - p0);
  const float s = Dot(c, c);
  if (!UsableSquaredLength(s)) return false;
  *n = DivideBy(c, FastLengthFromSquared(s));
  return true;
}

PlaneEquation TrianglePlane(VECTOR p0, VECTOR p1, VECTOR p2) noexcept {
  const VECTOR c = Cross(p1 - p0, p2 - p0);
  const VECTOR n = c * (1.0f / FastLength(c));
  return {n, PlaneOffset(n, p0)};
}

SegmentPlaneCrossing SegmentPlaneTest(const Triangle& t, VECTOR p0, VECTOR p1) noexcept {
  SegmentPlaneCrossing r{{{0.0f, 0.0f, 0.0f}, 0.0f}, false};
  if (!TryTriangleNormal(t.p0, t.p1, t.p2, &r.plane.n)) return r;
  r.plane.d = PlaneOffset(r.plane.n, t.p0);
  const float d0 = Dot(r.plane.n, p0) + r.plane.d;
  const float d1 = Dot(r.plane.n, p1) + r.plane.d;
  r.crosses = d0 * d1 < 0.0f;
  return r;
}

VECTOR SegmentPlanePoint(VECTOR n, VECTOR p0, VECTOR p1, float d) noexcept {
  const VECTOR dir = FastNormalize(p1 - p0);
  const double numerator =
      -(static_cast<double>(n.x) * p0.x + static_cast<double>(n.y) * p0.y +
        static_cast<double>(n.z) * p0.z + d);
  const float denominator = Dot(n, dir);
  if (denominator == 0.0f) return p0;
  const double s = numerator / denominator;
  return {static_cast<float>(p0.x + dir.x * s), static_cast<float>(p0.y + dir.y * s),
          static_cast<float>(p0.z + dir.z * s)};
}

double VectorAngle(VECTOR u, VECTOR v) noexcept {
  float q = Dot(u, v) / (FastLength(u) * FastLength(v));
  // Opposite vectors can round just past -1 (or parallel ones past 1); the angle is then pi (0),
  // not "no angle", or a point on a shared edge would count as outside both triangles. A zero
  // vector still gives not-a-number and so 0.
  if (q < -1.0f) q = -1.0f;
  if (q > 1.0f) q = 1.0f;
  const double a = std::acos(static_cast<double>(q));
  return std::isnan(a) ? 0.0 : a;
}

namespace {

// Squared distance from p to the corners' box, with the box's largest extent and the largest
// coordinate magnitude involved.
struct BoxGap {
  double gap2 = 0.0;
  double extent = 0.0;
  double magnitude = 0.0;
};

// With use[i] false an axis is left out of the gap (but not of the extent and magnitude).
BoxGap GapToCornerBox(VECTOR p, std::span<const VECTOR> corners,
                      const bool use[3] = nullptr) noexcept {
  float lo[3] = {corners[0].x, corners[0].y, corners[0].z};
  float hi[3] = {lo[0], lo[1], lo[2]};
  for (const VECTOR& c : corners.subspan(1)) {
    const float v[3] = {c.x, c.y, c.z};
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], v[i]);
      hi[i] = std::max(hi[i], v[i]);
    }
  }
  const float q[3] = {p.x, p.y, p.z};
  BoxGap b;
  b.magnitude = MaxAbs(p);
  for (int i = 0; i < 3; ++i) {
    const double g = q[i] < lo[i] ? static_cast<double>(lo[i]) - q[i]
                                  : (q[i] > hi[i] ? static_cast<double>(q[i]) - hi[i] : 0.0);
    if (!use || use[i]) b.gap2 += g * g;
    b.extent = std::max(b.extent, static_cast<double>(hi[i]) - lo[i]);
    b.magnitude = std::max({b.magnitude, static_cast<double>(std::fabs(lo[i])),
                            static_cast<double>(std::fabs(hi[i]))});
  }
  return b;
}

}  // namespace

bool PointClearlyOutsidePolygon(VECTOR p, std::span<const VECTOR> corners) noexcept {
  if (corners.size() != 3) return false;
  const BoxGap b = GapToCornerBox(p, corners);
  const double margin = kAngleSumCertainlyOutside * b.extent + CoordinateRounding(b.magnitude);
  return b.gap2 > margin * margin;
}

bool SegmentClearlyBesidePolygon(VECTOR p0, VECTOR p1, std::span<const VECTOR> corners) noexcept {
  const bool fixed[3] = {p0.x == p1.x, p0.y == p1.y, p0.z == p1.z};
  if (corners.size() != 3 || !(fixed[0] || fixed[1] || fixed[2])) return false;
  const BoxGap b = GapToCornerBox(p0, corners, fixed);
  const double margin = kAngleSumCertainlyOutside * b.extent + CoordinateRounding(b.magnitude);
  return b.gap2 > margin * margin;
}

bool CentreClearlyAwayFromEdges(VECTOR centre, std::span<const VECTOR> corners, float r) noexcept {
  if (corners.empty()) return true;
  const BoxGap b = GapToCornerBox(centre, corners);
  const double reach = ScreenReach(std::fabs(static_cast<double>(r)), b.magnitude);
  return b.gap2 > reach * reach;
}

double PolygonAngleSum(VECTOR p, std::span<const VECTOR> corners) noexcept {
  const std::size_t n = corners.size();
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    sum += VectorAngle(corners[i] - p, corners[(i + 1) % n] - p);
  }
  return sum;
}

bool PointInPolygonByAngles(VECTOR p, std::span<const VECTOR> corners) noexcept {
  if (corners.empty() || PointClearlyOutsidePolygon(p, corners)) return false;
  return PolygonAngleSum(p, corners) >= 6.282556988648868;
}

bool SegmentPolygonTest(std::span<const VECTOR> corners, VECTOR p0, VECTOR p1,
                        SegmentPolygonHit* hit) noexcept {
  if (corners.size() < 3) return false;
  const Triangle t{corners[0], corners[1], corners[2]};
  if (SegmentClearlyOffPlane(t, p0, p1) || SegmentClearlyBesidePolygon(p0, p1, corners)) {
    return false;
  }
  const SegmentPlaneCrossing c = SegmentPlaneTest(t, p0, p1);
  if (!c.crosses) return false;
  const VECTOR point = SegmentPlanePoint(c.plane.n, p0, p1, c.plane.d);
  if (!PointInPolygonByAngles(point, corners)) return false;
  if (hit) *hit = {c.plane, point};
  return true;
}

bool SegmentPolygonTest(std::span<const VECTOR> corners, VECTOR p0, VECTOR p1) noexcept {
  return SegmentPolygonTest(corners, p0, p1, nullptr);
}

bool SegmentTriangleTest(const Triangle& t, VECTOR p0, VECTOR p1, SegmentPolygonHit* hit) noexcept {
  const VECTOR corners[3] = {t.p0, t.p1, t.p2};
  return SegmentPolygonTest(corners, p0, p1, hit);
}

bool SegmentTriangleTest(const Triangle& t, VECTOR p0, VECTOR p1) noexcept {
  return SegmentTriangleTest(t, p0, p1, nullptr);
}

VECTOR NearestPointOnSegment(VECTOR a, VECTOR b, VECTOR p) noexcept {
  const VECTOR v = b - a;
  const VECTOR dir = FastNormalize(v);
  const float len = FastLength(v);
  const float t = Dot(dir, p - a);
  if (t <= 0.0f) return a;
  if (t >= len) return b;
  return a + dir * t;
}

int ClassifySphereToPlane(VECTOR centre, VECTOR n, VECTOR planePoint, float r,
                          float* distance) noexcept {
  const float d = Dot(n, centre) + PlaneOffset(n, planePoint);
  *distance = d;
  if (std::fabs(d) < r) return kSphereIntersecting;
  if (d >= r) return kSphereInFront;
  return kSphereBehind;
}

bool EdgeSphereTest(VECTOR centre, std::span<const VECTOR> corners, float r) noexcept {
  if (CentreClearlyAwayFromEdges(centre, corners, r)) return false;
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i < n; ++i) {
    const VECTOR q = NearestPointOnSegment(corners[i], corners[(i + 1) % n], centre);
    if (FastLength(q - centre) < r) return true;
  }
  return false;
}

VECTOR CollisionOffset(VECTOR n, float r, float distance) noexcept {
  return distance > 0.0f ? n * (r - distance) : n * -(r + distance);
}

namespace {

// The core on a polygon whose plane normal is already known.
bool SphereTouches(std::span<const VECTOR> corners, VECTOR n, VECTOR centre, float r,
                   float edgeRadius, float* distance) noexcept {
  if (ClassifySphereToPlane(centre, n, corners[0], r, distance) != kSphereIntersecting) {
    return false;
  }
  return PointInPolygonByAngles(centre - n * *distance, corners) ||
         EdgeSphereTest(centre, corners, edgeRadius);
}

}  // namespace

bool SphereTriangleContact(const Triangle& t, VECTOR centre, float r, float edgeRadius,
                           SphereContact* contact) noexcept {
  if (SphereClearlyOffPlane(t, centre, r)) return false;
  VECTOR n;
  if (!TryTriangleNormal(t.p0, t.p1, t.p2, &n)) return false;
  const VECTOR corners[3] = {t.p0, t.p1, t.p2};
  float distance;
  if (!SphereTouches(corners, n, centre, r, edgeRadius, &distance)) return false;
  *contact = {n, CollisionOffset(n, r, distance), distance};
  return true;
}

bool SpherePolygonTest(std::span<const VECTOR> corners, VECTOR centre, float r) noexcept {
  if (corners.size() < 3) return false;
  if (SphereClearlyOffPlane({corners[0], corners[1], corners[2]}, centre, r)) return false;
  VECTOR n;
  if (!TryTriangleNormal(corners[0], corners[1], corners[2], &n)) return false;
  float distance;
  return SphereTouches(corners, n, centre, r, r, &distance);
}

bool SphereMeshPush(VECTOR* out, VECTOR centre, std::span<const ZARN_VERTEX2> vertices,
                    float r) noexcept {
  *out = centre;
  const std::size_t triangles = vertices.size() / 3;
  for (std::size_t k = 0; k < triangles; ++k) {
    const Triangle t{PositionOf(vertices[3 * k]), PositionOf(vertices[3 * k + 1]),
                     PositionOf(vertices[3 * k + 2])};
    SphereContact c;
    if (SphereTriangleContact(t, centre, r, r, &c)) {
      *out = centre + c.offset;
      return true;
    }
  }
  return false;
}

}  // namespace zarn
