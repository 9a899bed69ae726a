// The nearest point of a convex brush lies inside one of its faces, edges or corners, and is the
// projection of p onto that feature's plane, line or point: every side, pair of sides and triple
// of sides gives a candidate, and the nearest candidate that lies in the brush is the answer.
#include "level/q3_brush_distance.h"

#include <cmath>

#include "level/q3_trace.h"

namespace zarn::q3 {
namespace {

struct D3 {
  double x, y, z;
};
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator*(double k, D3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
D3 Normal(const Q3BSP_PLANE& p) { return {p.normal[0], p.normal[1], p.normal[2]}; }

// Points this far in front of a side still count as on it: the candidates are rounded.
constexpr double kOnSide = 1e-3;
constexpr double kParallel = 1e-9;
// Enough steps for a head-on or slanting approach; a grazing one that needs more stops early,
// which is safe.
constexpr int kAdvanceSteps = 12;

bool Inside(const Q3BSP_PLANE* planes, int32_t n, D3 q) {
  for (int32_t s = 0; s < n; ++s) {
    if (Dot(Normal(planes[s]), q) - planes[s].distance > kOnSide) return false;
  }
  return true;
}

}  // namespace

bool DistanceToBrush(const Q3BSP_PLANE* planes, int32_t n, VECTOR point, float& distance, VECTOR& away) {
  if (n <= 0 || n > kMaxMeasuredSides) return false;
  const D3 p{point.x, point.y, point.z};
  double best = INFINITY;
  D3 nearest{0, 0, 0};
  const auto consider = [&](D3 q) {
    const D3 d = p - q;
    const double l = Dot(d, d);
    if (l < best && Inside(planes, n, q)) {
      best = l;
      nearest = q;
    }
  };
  // A point in front of a side whose foot on that side lies in the brush is nearest there: no
  // point of the brush is nearer than that side's plane. Most starts end the search here.
  bool inside = true;
  for (int32_t i = 0; i < n; ++i) {
    const D3 a = Normal(planes[i]);
    const double hi = Dot(a, p) - planes[i].distance;
    inside = inside && hi <= 0;
    if (hi > 0 && Inside(planes, n, p - hi * a)) {
      distance = static_cast<float>(hi);
      away = {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z)};
      return true;
    }
  }
  if (inside) {
    distance = 0;
    away = {0, 0, 0};
    return true;
  }
  for (int32_t i = 0; i < n; ++i) {
    const D3 a = Normal(planes[i]);
    const double hi = Dot(a, p) - planes[i].distance;
    for (int32_t j = i + 1; j < n; ++j) {
      const D3 b = Normal(planes[j]);
      const double c = Dot(a, b);
      const double det = 1 - c * c;
      if (det < kParallel) continue;
      // Onto the line where the two planes meet: p - s a - t b lies on both.
      const double hj = Dot(b, p) - planes[j].distance;
      const double s = (hi - c * hj) / det;
      const double t = (hj - c * hi) / det;
      consider(p - s * a - t * b);
      for (int32_t k = j + 1; k < n; ++k) {
        // The corner where three planes meet.
        const D3 e = Normal(planes[k]);
        const D3 bxe = Cross(b, e);
        const double det3 = Dot(a, bxe);
        if (std::fabs(det3) < kParallel) continue;
        const D3 q = (1 / det3) * (planes[i].distance * bxe + planes[j].distance * Cross(e, a) +
                                   planes[k].distance * Cross(a, b));
        consider(q);
      }
    }
  }
  if (!(best < INFINITY) || best <= 0) return false;
  const double l = std::sqrt(best);
  const D3 u = (1 / l) * (p - nearest);
  distance = static_cast<float>(l);
  away = {static_cast<float>(u.x), static_cast<float>(u.y), static_cast<float>(u.z)};
  return true;
}

bool FirstContactWithBrush(const Q3BSP_PLANE* planes, int32_t n, VECTOR start, VECTOR end, float radius,
                           float& fraction, VECTOR& normal) {
  const D3 a{start.x, start.y, start.z};
  const D3 move = D3{end.x, end.y, end.z} - a;
  const double length = std::sqrt(Dot(move, move));
  if (length == 0) return false;
  const double reach = static_cast<double>(radius) + kPlaneEpsilon;
  double f = 0;
  for (int step = 0; step < kAdvanceSteps; ++step) {
    const D3 at = a + f * move;
    float distance = 0;
    VECTOR away{};
    if (!DistanceToBrush(planes, n, {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)},
                         distance, away)) {
      return false;
    }
    // Moving along or away from the nearest point: a straight line's distance to a convex solid
    // does not fall again.
    if (Dot(move, D3{away.x, away.y, away.z}) >= 0) return false;
    const double gap = distance - reach;
    if (gap <= 1e-3 || step + 1 == kAdvanceSteps) {
      fraction = static_cast<float>(f);
      normal = away;
      return true;
    }
    f += gap / length;
    if (f >= 1) return false;
  }
  return false;
}

}  // namespace zarn::q3
