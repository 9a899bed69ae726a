#include "collision/swept.h"

#include <algorithm>
#include <cmath>

#include "core/tolerances.h"
#include "collision/triangle_source.h"
#include "geometry/triangle_queries.h"

namespace zarn::swept {
namespace {

constexpr double kTwoPi = 6.283185307179586;

float ExactLength(VECTOR v) noexcept { return std::sqrt(Dot(v, v)); }

VECTOR ExactNormalize(VECTOR v) noexcept {
  const float len = ExactLength(v);
  return {v.x / len, v.y / len, v.z / len};
}

VECTOR DivideBy(VECTOR v, VECTOR r) noexcept { return {v.x / r.x, v.y / r.y, v.z / r.z}; }

VECTOR MoveAlong(VECTOR p, VECTOR dir, double t) noexcept {
  return {static_cast<float>(p.x + dir.x * t), static_cast<float>(p.y + dir.y * t),
          static_cast<float>(p.z + dir.z * t)};
}

bool IsZero(VECTOR v) noexcept { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Whether the triangle's plane (cross product c of the ellipsoid-space edges, through p) lies so
// far from the start that the unit sphere cannot reach it within the travel: every contact
// distance then exceeds the travel or is not positive, and every contact point lies outside the
// unit sphere. It uses the very c the contact computation normalises, compares e^2 with
// reach^2 |c|^2 instead of dividing, and its margin covers the rounding of the points involved
// many times over.
bool PlaneOutOfReach(VECTOR c, VECTOR p, const Move& m) noexcept {
  const double e = static_cast<double>(c.x) * (m.start.x - static_cast<double>(p.x)) +
                   static_cast<double>(c.y) * (m.start.y - static_cast<double>(p.y)) +
                   static_cast<double>(c.z) * (m.start.z - static_cast<double>(p.z));
  const double s = static_cast<double>(c.x) * c.x + static_cast<double>(c.y) * c.y +
                   static_cast<double>(c.z) * c.z;
  const double reach = m.travel + 1.0;
  const double bound = ScreenReach<double>(reach, MaxAbs(m.start) + MaxAbs(p));
  return e * e > bound * bound * s;
}

// Whether the triangle's ellipsoid-space box lies farther than travel + 1 from the start. Every
// point the contact computation can land on lies on the triangle, within the angle-sum test's
// tolerance of it (a ten-thousandth of its size), or within sqrt(2) of the start with no hit
// (a move parallel to the plane), so beyond that reach it yields neither a hit nor stuck.
// Corners are scaled by 1 / R: an estimate the margin covers.
bool BoxOutOfReach(const Triangle& t, const Move& m) noexcept {
  const VECTOR& k = m.inverseRadii;
  const VECTOR q[3] = {{t.p0.x * k.x, t.p0.y * k.y, t.p0.z * k.z},
                       {t.p1.x * k.x, t.p1.y * k.y, t.p1.z * k.z},
                       {t.p2.x * k.x, t.p2.y * k.y, t.p2.z * k.z}};
  const float lo[3] = {std::min({q[0].x, q[1].x, q[2].x}), std::min({q[0].y, q[1].y, q[2].y}),
                       std::min({q[0].z, q[1].z, q[2].z})};
  const float hi[3] = {std::max({q[0].x, q[1].x, q[2].x}), std::max({q[0].y, q[1].y, q[2].y}),
                       std::max({q[0].z, q[1].z, q[2].z})};
  const float s[3] = {m.start.x, m.start.y, m.start.z};
  double gap2 = 0.0, extent = 0.0, magnitude = MaxAbs(m.start);
  for (int i = 0; i < 3; ++i) {
    const double g = s[i] < lo[i] ? static_cast<double>(lo[i]) - s[i]
                                  : (s[i] > hi[i] ? static_cast<double>(s[i]) - hi[i] : 0.0);
    gap2 += g * g;
    extent = std::max(extent, static_cast<double>(hi[i]) - lo[i]);
    magnitude = std::max({magnitude, static_cast<double>(std::fabs(lo[i])),
                          static_cast<double>(std::fabs(hi[i]))});
  }
  const double reach = (m.travel + 1.0) * kReachSlack + kAngleSumContactReach * extent +
                       CoordinateRounding(magnitude);
  return gap2 > reach * reach;
}

}  // namespace

double RayPlaneDistance(VECTOR rayOrigin, VECTOR rayDir, VECTOR planePoint, VECTOR n) noexcept {
  const float d = -Dot(n, planePoint);
  const float numerator = Dot(n, rayOrigin) + d;
  const float denominator = Dot(n, rayDir);
  if (denominator == 0.0f) return -1.0;
  return -(static_cast<double>(numerator) / denominator);
}

double RaySphereDistance(VECTOR rayOrigin, VECTOR rayDir, VECTOR centre, double r) noexcept {
  const double qx = static_cast<double>(centre.x) - rayOrigin.x;
  const double qy = static_cast<double>(centre.y) - rayOrigin.y;
  const double qz = static_cast<double>(centre.z) - rayOrigin.z;
  const double m = std::sqrt(qx * qx + qy * qy + qz * qz);
  const double v = qx * rayDir.x + qy * rayDir.y + qz * rayDir.z;
  const double d = r * r - (m * m - v * v);
  if (d < 0.0) return -1.0;
  return v - std::sqrt(d);
}

bool PointInTriangleByAngles(VECTOR p, VECTOR a, VECTOR b, VECTOR e) noexcept {
  const VECTOR u1 = ExactNormalize(p - a);
  const VECTOR u2 = ExactNormalize(p - b);
  const VECTOR u3 = ExactNormalize(p - e);
  const double total = std::acos(static_cast<double>(Dot(u1, u2))) +
                       std::acos(static_cast<double>(Dot(u2, u3))) +
                       std::acos(static_cast<double>(Dot(u3, u1)));
  return std::fabs(total - kTwoPi) <= kAngleSumTolerance;
}

VECTOR ClosestPointOnTriangleEdges(VECTOR a, VECTOR b, VECTOR e, VECTOR p) noexcept {
  const VECTOR candidates[3] = {NearestPointOnSegment(a, b, p), NearestPointOnSegment(b, e, p),
                                NearestPointOnSegment(e, a, p)};
  VECTOR best = candidates[0];
  float bestDistance = ExactLength(p - best);
  for (int i = 1; i < 3; ++i) {
    const float d = ExactLength(p - candidates[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = candidates[i];
    }
  }
  return best;
}

bool PointInSphereTest(VECTOR p, VECTOR centre, float r) noexcept {
  return ExactLength(p - centre) <= r;
}

bool SweptTriangleTest(const Triangle& t, const Move& move, bool cull, Contact* contact) noexcept {
  if (cull && move.inverseRadii.x != 0.0f && BoxOutOfReach(t, move)) return false;
  const VECTOR p1 = DivideBy(t.p0, move.radii);
  const VECTOR p2 = DivideBy(t.p1, move.radii);
  const VECTOR p3 = DivideBy(t.p2, move.radii);
  const VECTOR eA = p3 - p1;
  const VECTOR eB = p2 - p1;
  if (IsZero(eA) || IsZero(eB)) return false;
  const VECTOR c = Cross(eA, eB);
  if (cull && PlaneOutOfReach(c, p1, move)) return false;
  const float len = ExactLength(c);
  // Collinear corners (or an overflow) leave no plane; such a triangle can neither be hit nor
  // hold the sphere, so it is passed over like one with a zero edge.
  if (!(len > 0.0f) || !std::isfinite(len)) return false;
  const VECTOR n{c.x / len, c.y / len, c.z / len};

  const VECTOR& S = move.start;
  const VECTOR& V = move.direction;
  VECTOR sIP = S - n;
  double dist;
  VECTOR pIP;
  if (ClassifyPointToPlane(sIP, p1, n) == -1) {  // behind: the plane cuts the unit sphere
    dist = RayPlaneDistance(sIP, n, p1, n);
    pIP = MoveAlong(sIP, n, dist);
  } else {
    dist = RayPlaneDistance(sIP, V, p1, n);
    pIP = MoveAlong(sIP, V, dist);
  }
  VECTOR polyIP = pIP;
  if (!PointInTriangleByAngles(pIP, p1, p2, p3)) {
    polyIP = ClosestPointOnTriangleEdges(p1, p2, p3, pIP);
    dist = RaySphereDistance(polyIP, -V, S, 1.0);
    if (dist > 0.0) sIP = MoveAlong(polyIP, V, -dist);
  }
  *contact = {dist, sIP, polyIP};
  return true;
}

bool IsHit(const Contact& c, double travel) noexcept {
  return c.distance > 0.0 && c.distance <= travel;
}

void CheckCollision(COLLISION_STATE* state, std::span<const ZARN_VERTEX2> vertices,
                    bool stopAtFirst) noexcept {
  const VECTOR velocity = state->velocity;
  const double travel = std::sqrt(static_cast<double>(velocity.x) * velocity.x +
                                  static_cast<double>(velocity.y) * velocity.y +
                                  static_cast<double>(velocity.z) * velocity.z);
  const VECTOR r = state->radii;
  const Move move{state->position, ExactNormalize(velocity), r, travel,
                  {1.0f / r.x, 1.0f / r.y, 1.0f / r.z}};
  const Vertex2Triangles triangles(vertices);
  for (std::size_t k = 0; k < triangles.size(); ++k) {
    Contact c;
    if (!SweptTriangleTest(triangles[k], move, true, &c)) continue;
    if (PointInSphereTest(c.polygonPoint, move.start, 1.0f)) state->stuck = 1;
    if (!IsHit(c, travel)) continue;
    if (state->hitFound != 0 && !(c.distance < state->hitDistance)) continue;
    state->hitDistance = c.distance;
    state->hitPoint = c.spherePoint;
    state->hitPolygonPoint = c.polygonPoint;
    state->hitFound = 1;
    if (stopAtFirst) return;
  }
}

bool EllipsoidStop(VECTOR position, VECTOR radii, VECTOR velocity,
                   std::span<const ZARN_VERTEX2> vertices) noexcept {
  const double travel = std::sqrt(static_cast<double>(velocity.x) * velocity.x +
                                  static_cast<double>(velocity.y) * velocity.y +
                                  static_cast<double>(velocity.z) * velocity.z);
  const Move move{DivideBy(position, radii), ExactNormalize(DivideBy(velocity, radii)), radii,
                  travel, {1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z}};
  const Vertex2Triangles triangles(vertices);
  for (std::size_t k = 0; k < triangles.size(); ++k) {
    Contact c;
    if (SweptTriangleTest(triangles[k], move, true, &c) && IsHit(c, travel)) return true;
  }
  return false;
}

}  // namespace zarn::swept
