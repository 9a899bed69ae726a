#include "slide/ellipsoid_slide.h"

#include <cfloat>

#include "core/tolerances.h"
#include "core/fast_math.h"

namespace zarn::slide {
namespace {

// Contact tolerances in ellipsoid-space units.
constexpr float kGroupTolerance = 0.05f;  // contacts this close in distance form one group
constexpr float kSameSide = 0.05f;        // face test: a point this far past an edge is outside
constexpr float kEmbedDepth = 0.95f;      // closer than this to a surface counts as embedded
constexpr float kParallelPlanes = 0.95f;  // grouped contacts whose normals agree beyond this
constexpr float kFaceBehind = -0.1f;      // a face contact this far behind the start is dropped
constexpr float kMinMove = 0.05f;         // shorter moves (and crease slides) do nothing
constexpr int kMaxSubSteps = 30;

float Length(VECTOR v) noexcept { return FastLengthFromSquared(Dot(v, v)); }

VECTOR DivideBy(VECTOR v, float s) noexcept { return {v.x / s, v.y / s, v.z / s}; }
VECTOR Scale(VECTOR v, VECTOR r) noexcept { return {v.x * r.x, v.y * r.y, v.z * r.z}; }

// v over its length, or the zero vector when v has none.
VECTOR UnitOrZero(VECTOR v) noexcept {
  const float len = Length(v);
  return len > 0.0f ? DivideBy(v, len) : VECTOR{0.0f, 0.0f, 0.0f};
}

float RoundingMargin(VECTOR o) noexcept {
  return 1e-4f + CoordinateRounding(std::max({std::fabs(o.x), std::fabs(o.y), std::fabs(o.z)}));
}

// How far from the centre a search can find a contact point. Every accepted contact point lies
// on the polygon within 1 + max(travel, 1) of the centre (a face contact at most 0.1 behind the
// start, an edge or corner at most 1.0, an embedded one within 0.95); the face test also counts
// points up to 0.05 / |edge| outside an edge as inside, at most 1 more for edges of 0.05 or
// longer. The margins cover rounding, so the rejections built on this never change an answer.
float BoxReach(VECTOR o, float travel) noexcept {
  return (2.0f + travel) * kReachSlackF + RoundingMargin(o) + kSameSide / ScaledPolygon::kShortEdge;
}

// Forms the plane on first use; false when the triangle has none.
bool HasPlane(ScaledPolygon& p) noexcept {
  if (p.state == ScaledPolygon::kPlaneUnknown) {
    const VECTOR c = Cross(p.corner[2] - p.corner[1], p.corner[1] - p.corner[0]);
    const float s = Dot(c, c);
    if (s >= FLT_MIN && s <= FLT_MAX) {
      p.normal = DivideBy(c, FastLengthFromSquared(s));
      p.offset = -Dot(p.normal, p.corner[0]);
      p.state = ScaledPolygon::kPlane;
    } else {
      p.state = ScaledPolygon::kNoPlane;
    }
  }
  return p.state == ScaledPolygon::kPlane;
}

struct PerimeterPoint {
  VECTOR point;
  bool onCorner;
};

// The point of the polygon's edges nearest to q; the first edge wins ties.
PerimeterPoint NearestOnPerimeter(const ScaledPolygon& p, VECTOR q) noexcept {
  PerimeterPoint best{p.corner[0], true};
  float bestDistance = FLT_MAX;
  for (int i = 0; i < 3; ++i) {
    const VECTOR a = p.corner[i];
    const VECTOR ab = p.corner[(i + 1) % 3] - a;
    const float lengthSquared = Dot(ab, ab);
    const float t = lengthSquared > 0.0f ? Dot(q - a, ab) / lengthSquared : 0.0f;
    PerimeterPoint candidate;
    if (t <= 0.0f) {
      candidate = {a, true};
    } else if (t >= 1.0f) {
      candidate = {p.corner[(i + 1) % 3], true};
    } else {
      candidate = {a + ab * t, false};
    }
    const VECTOR d = candidate.point - q;
    const float distance = Dot(d, d);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  return best;
}

// Inside when q lies on one side of every edge plane (e = edge x n), allowing `tolerance`.
bool InsidePolygon(const ScaledPolygon& p, VECTOR q, float tolerance) noexcept {
  int out = 0, in = 0;
  for (int i = 0; i < 3; ++i) {
    const VECTOR c = p.corner[i];
    const VECTOR e = Cross(p.corner[(i + 1) % 3] - c, p.normal);
    const float side = Dot(e, q) - Dot(e, c);
    if (side > tolerance) ++out;
    if (side < -tolerance) ++in;
  }
  return out == 0 || in == 0;
}

bool IsExcluded(std::span<const std::uint32_t> excluded, std::uint32_t k) noexcept {
  return std::find(excluded.begin(), excluded.end(), k) != excluded.end();
}

// The embedded contact of a sphere whose centre lies within 0.95 of the polygon, if any.
bool EmbeddedContact(const ScaledPolygon& p, VECTOR o, float signedDistance,
                     Contact* c) noexcept {
  if (signedDistance > kEmbedDepth) return false;
  VECTOR nearest = o - p.normal * signedDistance;
  if (!InsidePolygon(p, nearest, 0.0f)) {
    nearest = NearestOnPerimeter(p, o).point;
    if (Length(o - nearest) > kEmbedDepth) return false;
  }
  const VECTOR away = o - nearest;
  const float len = Length(away);
  // A centre on the surface itself has no direction of its own: push along the plane normal.
  c->normal = len > 0.0f ? DivideBy(away, len) : p.normal;
  c->planePoint = nearest;
  c->distance = len - 1.0f;
  c->kind = kEmbedded;
  return true;
}

// Adds c to the group of nearest contacts (first contact = the group's distance).
void Group(const Contact& c, std::vector<Contact>* contacts) {
  if (contacts->empty()) {
    contacts->push_back(c);
    return;
  }
  const float d0 = contacts->front().distance;
  if (c.distance < d0 - kGroupTolerance) {
    contacts->clear();
    contacts->push_back(c);
    return;
  }
  if (c.distance > d0 + kGroupTolerance) return;
  for (const Contact& other : *contacts) {
    if (Dot(other.normal, c.normal) > kParallelPlanes) return;  // the same plane again
  }
  contacts->push_back(c);
}

}  // namespace

SlideScratch& ThreadScratch() {
  thread_local SlideScratch scratch;
  return scratch;
}

bool UsableRadii(VECTOR r) noexcept {
  return r.x > 0.0f && r.y > 0.0f && r.z > 0.0f && r.x <= FLT_MAX && r.y <= FLT_MAX &&
         r.z <= FLT_MAX;
}

float CallReachSquared(VECTOR o, float speed) noexcept {
  const float steps = kMaxSubSteps * std::max(speed, 1.0f) * kReachSlackF;
  const float reach = steps + BoxReach(o, speed) + CoordinateRounding(steps);
  return reach * reach;
}

void FindNearestContacts(std::span<ScaledPolygon> polygons, VECTOR o, VECTOR v,
                         std::span<const std::uint32_t> excluded, std::vector<Contact>* contacts) {
  contacts->clear();
  const float travel = Length(v);
  const VECTOR dir = UnitOrZero(v);
  // A plane farther than 1 + travel holds no contact within the move (see BoxReach).
  const float planeReach = (1.0f + travel) * kReachSlackF + RoundingMargin(o);
  const float boxReach = BoxReach(o, travel);
  const float boxReachSquared = boxReach * boxReach;

  for (std::uint32_t k = 0; k < polygons.size(); ++k) {
    ScaledPolygon& p = polygons[k];
    if (p.state == ScaledPolygon::kNoPlane) continue;
    if (ReachDistanceSquared(p, o) > boxReachSquared) continue;
    if (IsExcluded(excluded, k) || !HasPlane(p)) continue;
    const float signedDistance = Dot(p.normal, o) + p.offset;
    if (!(signedDistance > 0.0f)) continue;  // back face, or the centre behind the plane
    if (signedDistance > planeReach) continue;
    const float denominator = Dot(p.normal, dir);
    if (denominator == 0.0f) continue;  // moving parallel to the plane

    const VECTOR s = o - p.normal;  // the point of the sphere nearest the plane
    const float t = -(Dot(p.normal, s) + p.offset) / denominator;

    Contact c;
    c.polygon = k;
    if (!EmbeddedContact(p, o, signedDistance, &c)) {
      const VECTOR q = s + dir * t;
      if (InsidePolygon(p, q, kSameSide)) {
        if (t < kFaceBehind) continue;
        c.kind = kFace;
        c.planePoint = p.corner[0];
        c.normal = p.normal;
        c.distance = t;
      } else {
        const PerimeterPoint edge = NearestOnPerimeter(p, q);
        const VECTOR w = o - edge.point;
        const float m2 = Dot(w, w);
        const float u = -Dot(w, dir);
        const float disc = 1.0f - (m2 - u * u);
        if (disc < 0.0f) continue;  // the sphere passes the point by
        const float d = u - std::sqrt(disc);
        if (d < -1.0f) continue;
        c.kind = edge.onCorner ? kCorner : kEdge;
        c.planePoint = edge.point;
        c.normal = UnitOrZero((o + dir * d) - edge.point);
        c.distance = d;
      }
    }
    if (c.distance > travel) continue;
    if (c.kind != kEmbedded && !(Dot(dir, c.normal) < 0.0f)) continue;
    Group(c, contacts);
  }
}

VECTOR CollideAndSlide(std::span<ScaledPolygon> polygons, VECTOR start, VECTOR velocity,
                       VECTOR radii, bool filter, SlideScratch& scratch) {
  const VECTOR inverse = Inverse(radii);
  VECTOR o = Scale(start, inverse);
  VECTOR v = Scale(velocity, inverse);
  const VECTOR vStart = v;
  std::vector<Contact>& contacts = scratch.contacts;
  std::vector<std::uint32_t>& excluded = scratch.excluded;
  excluded.clear();

  for (int step = 0; step < kMaxSubSteps; ++step) {
    const float speed = Length(v);
    if (speed <= kMinMove) break;
    FindNearestContacts(polygons, o, v, excluded, &contacts);
    excluded.clear();
    if (contacts.empty()) {
      o = o + v;
      break;
    }
    const Contact& first = contacts.front();
    if (first.kind == kEmbedded) {
      o = o - first.normal * first.distance;  // out along the normal; v stays for the next try
      continue;
    }
    const VECTOR dir = DivideBy(v, speed);
    o = o + dir * first.distance;

    VECTOR next;
    if (contacts.size() == 1) {
      next = v - first.normal * Dot(first.normal, v);
      excluded.push_back(first.polygon);
    } else {
      // The two contacts that oppose the motion most; ties keep the earlier one.
      std::size_t a = 0, b = 0;
      float best = 2.0f;
      for (std::size_t i = 0; i < contacts.size(); ++i) {
        const float f = Dot(contacts[i].normal, dir);
        if (f < best) best = f, a = i;
      }
      best = 2.0f;
      for (std::size_t i = 0; i < contacts.size(); ++i) {
        const float f = Dot(contacts[i].normal, dir);
        if (i != a && f < best) best = f, b = i;
      }
      const VECTOR k = Cross(contacts[b].normal, contacts[a].normal);
      const VECTOR u{std::fabs(k.x) * v.x, std::fabs(k.y) * v.y, std::fabs(k.z) * v.z};
      const float uLength = Length(u);
      if (uLength < kMinMove) continue;  // wedged in the crease: no slide this sub-step
      const VECTOR uDir = DivideBy(u, uLength);
      next = uDir * (speed * Dot(uDir, dir));
      excluded.push_back(contacts[a].polygon);
      excluded.push_back(contacts[b].polygon);
    }
    if (filter && Dot(next, vStart) < 0.0f) next = {0.0f, 0.0f, 0.0f};
    v = next;
  }
  return Scale(o, radii);
}

bool MoveTouches(std::span<ScaledPolygon> polygons, VECTOR start, VECTOR velocity,
                 VECTOR radii, SlideScratch& scratch) {
  const VECTOR inverse = Inverse(radii);
  const VECTOR o = Scale(start, inverse);
  const VECTOR v = Scale(velocity, inverse);
  scratch.excluded.clear();
  FindNearestContacts(polygons, o, v, scratch.excluded, &scratch.contacts);
  return !scratch.contacts.empty() && scratch.contacts.front().distance < Length(v);
}

}  // namespace zarn::slide
