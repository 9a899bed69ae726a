// The 2D contact search against a slow, plain reading of its definition: every candidate axis
// built first, every axis projected, the tests in the order the definition gives, nothing kept
// from one pair to the next. The library's search (axes tested as they come, its own outline's
// axes kept per body) must find the same contacts to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "ZarnMathLIB.h"
#include "core/fast_math.h"
#include "physics/contact_2d.h"
#include "physics/contact_parts_2d.h"
#include "physics/quad_contact_2d.h"

namespace zarn::physics {
namespace {

struct Found {
  bool hit = false;
  Contact2D contact;
};

struct Span {
  float lo, hi;
};

Span ProjectAll(const std::vector<VEC2>& pts, VEC2 axis) {
  Span s{Dot(pts[0], axis), Dot(pts[0], axis)};
  for (size_t i = 1; i < pts.size(); ++i) {
    const float p = Dot(pts[i], axis);
    s.lo = p < s.lo ? p : s.lo;
    s.hi = p > s.hi ? p : s.hi;
  }
  return s;
}

void EdgeAxes(const std::vector<VEC2>& pts, std::vector<VEC2>& axes) {
  for (size_t i = 0; i < pts.size(); ++i) {
    const VEC2 e = pts[(i + 1) % pts.size()] - pts[i];
    const VEC2 axis{-e.y, e.x};
    if (Dot(axis, axis) > kMinEdgeLengthSquared2D) axes.push_back(axis);
  }
}

// The extreme corners along dir (within the tolerance), reduced to the lowest and highest along
// the tangent.
std::vector<VEC2> Support(const std::vector<VEC2>& pts, VEC2 dir, VEC2 tangent) {
  float best = Dot(pts[0], dir);
  for (const VEC2& p : pts) best = Dot(p, dir) > best ? Dot(p, dir) : best;
  int lo = -1, hi = -1;
  for (int i = 0; i < int(pts.size()); ++i) {
    if (Dot(pts[size_t(i)], dir) < best - kSupportTolerance2D) continue;
    if (lo < 0 || Dot(pts[size_t(i)], tangent) < Dot(pts[size_t(lo)], tangent)) lo = i;
    if (hi < 0 || Dot(pts[size_t(i)], tangent) > Dot(pts[size_t(hi)], tangent)) hi = i;
  }
  if (lo == hi || Dot(pts[size_t(hi)], tangent) == Dot(pts[size_t(lo)], tangent)) return {pts[size_t(lo)]};
  return {pts[size_t(lo)], pts[size_t(hi)]};
}

VEC2 OnEdge(VEC2 e0, VEC2 e1, VEC2 tangent, float s) {
  const float s0 = Dot(e0, tangent), s1 = Dot(e1, tangent);
  if (s1 == s0) return e0;
  float u = (s - s0) / (s1 - s0);
  u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
  return e0 + (e1 - e0) * u;
}

Found Reference(const RIGIDBODY2D& a, const RIGIDBODY2D& b, float dt) {
  Found r;
  if (IsStatic(a) && IsStatic(b)) return r;
  std::vector<VEC2> A(a.localVertices, a.localVertices + CornerCount(a));
  std::vector<VEC2> local(b.localVertices, b.localVertices + CornerCount(b));
  if (A.empty() || local.empty()) return r;

  // Bounding circles clearly apart over the step, unless the pair has no axis at all.
  float ra = 0.0f, rb = 0.0f;
  for (const VEC2& p : A) ra = Dot(p, p) > ra ? Dot(p, p) : ra;
  for (const VEC2& p : local) rb = Dot(p, p) > rb ? Dot(p, p) : rb;
  const float reach = std::sqrt(ra) + std::sqrt(rb);
  const VEC2 d = b.position - a.position;
  const VEC2 s = (b.velocity - a.velocity) * dt;
  const float ss = Dot(s, s);
  float u = ss > 0.0f ? -Dot(d, s) / ss : 0.0f;
  u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
  const VEC2 closest = d + s * u;
  const float margin = reach * kApartMarginScale2D + kApartMarginMin2D;
  const bool apart = Dot(closest, closest) > (reach + margin) * (reach + margin);
  std::vector<VEC2> ownA, ownB;
  EdgeAxes(A, ownA);
  EdgeAxes(local, ownB);
  const VEC2 vel = a.velocity - b.velocity;
  const bool noAxis = ownA.empty() && ownB.empty() && !(Dot(vel, vel) > kSweptAxisSpeedSquared2D);
  if (apart && !noAxis) return r;

  // In a's frame.
  const VEC2 relPos = ToLocal(a, b.position - a.position);
  const VEC2 relVel = ToLocal(a, a.velocity - b.velocity);
  std::vector<VEC2> B;
  for (const VEC2& p : local) B.push_back(ToLocal(a, ToWorld(b, p)) + relPos);
  std::vector<VEC2> axes;
  EdgeAxes(A, axes);
  EdgeAxes(B, axes);
  if (Dot(relVel, relVel) > kSweptAxisSpeedSquared2D) axes.push_back({-relVel.y, relVel.x});
  if (axes.empty()) return r;  // the library prints its "Error" line here

  std::vector<float> values;
  bool anyImpact = false;
  for (const VEC2& axis : axes) {
    const Span pa = ProjectAll(A, axis), pb = ProjectAll(B, axis);
    const float d0 = pa.lo - pb.hi, d1 = pb.lo - pa.hi;
    if (d0 <= 0.0f && d1 <= 0.0f) {
      values.push_back(d0 > d1 ? d0 : d1);
      continue;
    }
    const float v = Dot(relVel, axis);
    if (std::fabs(v) < kMinClosingSpeed2D) return r;
    float t0 = -d0 / v, t1 = d1 / v;
    if (t0 > t1) std::swap(t0, t1);
    const float value = t0 > 0.0f ? t0 : t1;
    if (!(value >= 0.0f && value <= dt)) return r;
    values.push_back(value);
    anyImpact = anyImpact || value > 0.0f;
  }
  int best = -1;
  float t = 0.0f;
  for (size_t i = 0; i < axes.size(); ++i) {
    float value = values[i];
    if (!anyImpact) value /= FastLengthFromSquared(Dot(axes[i], axes[i]));
    if (anyImpact && !(value > 0.0f)) continue;
    if (best < 0 || value > t) {
      best = int(i);
      t = value;
    }
  }
  VEC2 normal = axes[size_t(best)] * FastInvSqrt(Dot(axes[size_t(best)], axes[size_t(best)]));
  if (Dot(normal, relPos) < 0.0f) normal = -normal;

  const float tc = t > 0.0f ? t : 0.0f;
  for (VEC2& p : B) p = p + relVel * -tc;
  const VEC2 tangent{-normal.y, normal.x};
  const std::vector<VEC2> fa = Support(A, normal, tangent), fb = Support(B, -normal, tangent);
  Contact2D& c = r.contact;
  if (fa.size() == 1 && fb.size() == 1) {
    c.pairs[0] = {fa[0], fb[0]};
    c.pairCount = 1;
  } else if (fa.size() == 1) {
    c.pairs[0] = {fa[0], OnEdge(fb[0], fb[1], tangent, Dot(fa[0], tangent))};
    c.pairCount = 1;
  } else if (fb.size() == 1) {
    c.pairs[0] = {OnEdge(fa[0], fa[1], tangent, Dot(fb[0], tangent)), fb[0]};
    c.pairCount = 1;
  } else {
    const float lo = std::fmax(Dot(fa[0], tangent), Dot(fb[0], tangent));
    const float hi = std::fmin(Dot(fa[1], tangent), Dot(fb[1], tangent));
    if (hi - lo <= kMinEdgeOverlap2D) {
      const float mid = 0.5f * (lo + hi);
      c.pairs[0] = {OnEdge(fa[0], fa[1], tangent, mid), OnEdge(fb[0], fb[1], tangent, mid)};
      c.pairCount = 1;
    } else {
      c.pairs[0] = {OnEdge(fa[0], fa[1], tangent, lo), OnEdge(fb[0], fb[1], tangent, lo)};
      c.pairs[1] = {OnEdge(fa[0], fa[1], tangent, hi), OnEdge(fb[0], fb[1], tangent, hi)};
      c.pairCount = 2;
    }
  }
  const VEC2 origin = a.position + a.velocity * tc;
  for (int i = 0; i < c.pairCount; ++i) {
    c.pairs[i].pa = origin + ToWorld(a, c.pairs[i].pa);
    c.pairs[i].pb = origin + ToWorld(a, c.pairs[i].pb);
  }
  c.n = ToWorld(a, normal);
  c.t = t;
  r.hit = true;
  return r;
}

bool SameBits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }
bool SameBits(VEC2 x, VEC2 y) { return SameBits(x.x, y.x) && SameBits(x.y, y.y); }

// A body of one of the shapes the worlds are made of, placed, turned and moving.
RIGIDBODY2D RandomBody(std::mt19937& rng, VEC2 near) {
  auto U = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 1000001) / 1000000.0f; };
  RIGIDBODY2D b{};
  VEC2 p{near.x + U(-3, 3), near.y + U(-3, 3)};
  if (rng() % 4 == 0) p = {near.x + float(int(rng() % 5) - 2) * 0.5f, near.y + float(int(rng() % 5) - 2) * 0.5f};
  const float density = rng() % 5 == 0 ? 0.0f : U(0.1f, 4);
  switch (rng() % 6) {
    case 0:
    case 1:
      ZarnRigidBody2D2_InitBox(&b, U(0.1f, 4), U(0.1f, 4), density, &p);
      break;
    case 2:
      ZarnRigidBody2D2_InitSphere(&b, U(0.2f, 2), U(0.2f, 2), density, &p, 3 + int(rng() % 28));
      break;
    case 3: {
      VEC2 c[3] = {{0, 0}, {U(0.3f, 3), 0}, {U(-1, 2), U(0.3f, 3)}};
      ZarnRigidBody2D2_Init(&b, &p, density, c, 3);
      break;
    }
    case 4:
      ZarnRigidBody2D2_InitSphere(&b, 1, 1, density, &p, 1);  // a single corner
      break;
    default:
      ZarnRigidBody2D2_InitBox(&b, 1, 1, density, &p);  // the benchmark's box
      break;
  }
  ZarnRigidBody2D2_Orientation(&b, rng() % 3 == 0 ? 0.0f : U(-7, 7));
  if (rng() % 3) b.velocity = {U(-20, 20), U(-20, 20)};
  if (rng() % 8 == 0) b.velocity = {0, 0};
  b.angularSpeed = U(-5, 5);
  return b;
}

TEST(ContactSearch2D, FindsWhatThePlainDefinitionFinds) {
  std::mt19937 rng(4242);
  int hits = 0, impacts = 0;
  testing::internal::CaptureStdout();  // the "Error" lines of pairs with no axis
  for (int i = 0; i < 60000; ++i) {
    const RIGIDBODY2D a = RandomBody(rng, {0, 0});
    const RIGIDBODY2D b = RandomBody(rng, {0, 0});
    const float dt = rng() % 4 == 0 ? 0.25f : 1.0f / 60;
    const Found want = Reference(a, b, dt);
    // The search keeps its frame body's axes for the whole step: ask twice, as a step does.
    ContactShape2D sa = ShapeOf(a);
    const ContactShape2D sb = ShapeOf(b);
    for (int round = 0; round < 2; ++round) {
      Contact2D got;
      const bool hit = FindContact(a, sa, b, sb, dt, got);
      EXPECT_EQ(hit, want.hit) << "pair " << i;
      if (!hit || !want.hit) continue;
      const Contact2D& w = want.contact;
      EXPECT_TRUE(SameBits(got.t, w.t)) << "pair " << i << " t " << got.t << " vs " << w.t;
      EXPECT_TRUE(SameBits(got.n, w.n)) << "pair " << i;
      EXPECT_EQ(got.pairCount, w.pairCount) << "pair " << i;
      for (int k = 0; k < w.pairCount && k < got.pairCount; ++k) {
        EXPECT_TRUE(SameBits(got.pairs[k].pa, w.pairs[k].pa) && SameBits(got.pairs[k].pb, w.pairs[k].pb))
            << "pair " << i << " contact point " << k;
      }
    }
    if (HasFailure()) break;
    hits += want.hit;
    impacts += want.hit && want.contact.t > 0.0f;
  }
  testing::internal::GetCapturedStdout();
  // The cases must reach every part of the search: resting overlaps and swept impacts alike.
  EXPECT_GT(hits, 5000);
  EXPECT_GT(impacts, 200);
}

// A four-corner body: boxes of every proportion, stacked on a grid or anywhere, turned by
// quarter turns or anyhow; outlines folded flat or with repeated corners; corners on the axes
// (projections of zero); and now and then a NaN.
RIGIDBODY2D RandomQuad(std::mt19937& rng) {
  auto U = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 1000001) / 1000000.0f; };
  RIGIDBODY2D b{};
  VEC2 p{U(-2, 2), U(-2, 2)};
  if (rng() % 2) p = {float(int(rng() % 9) - 4) * 0.25f, float(int(rng() % 9) - 4) * 0.25f};
  const float density = rng() % 6 == 0 ? 0.0f : U(0.1f, 4);
  switch (rng() % 5) {
    case 0:
      ZarnRigidBody2D2_InitBox(&b, 1, 1, density, &p);
      break;
    case 1:
      ZarnRigidBody2D2_InitBox(&b, U(0.05f, 6), U(0.05f, 6), density, &p);
      break;
    case 2: {  // a convex quad around its origin, or one folded flat
      VEC2 c[4] = {{-U(0.1f, 1), -U(0.1f, 1)}, {U(0.1f, 1), -U(0.1f, 1)}, {U(0.1f, 1), U(0.1f, 1)}, {-U(0.1f, 1), U(0.1f, 1)}};
      if (rng() % 4 == 0) c[2] = c[1];
      if (rng() % 6 == 0) c[1] = c[3] = {0, 0};
      ZarnRigidBody2D2_Init(&b, &p, density, c, 4);
      break;
    }
    case 3: {  // corners on the axes: projections of exactly zero
      VEC2 c[4] = {{0, -0.5f}, {0.5f, 0}, {0, 0.5f}, {-0.5f, 0}};
      ZarnRigidBody2D2_Init(&b, &p, density, c, 4);
      break;
    }
    default:
      ZarnRigidBody2D2_InitBox(&b, U(0.5f, 2), 1, density, &p);
      break;
  }
  const float quarter = 1.5707963f;
  const int turn = int(rng() % 4);
  ZarnRigidBody2D2_Orientation(&b, turn == 0 ? 0.0f : (turn == 1 ? quarter * float(rng() % 4) : U(-7, 7)));
  if (rng() % 3) b.velocity = {U(-10, 10), U(-10, 10)};
  if (rng() % 5 == 0) b.velocity = {0, U(-0.3f, 0)};
  b.angularSpeed = U(-5, 5);
  if (rng() % 200 == 0) b.localVertices[rng() % 4].x = std::nanf("");
  if (rng() % 200 == 0) b.velocity.y = std::nanf("");
  return b;
}

// The four-lane search must give the general search's answer to the bit whenever it answers,
// and leave to it only the pairs it cannot take.
TEST(ContactSearch2D, FourCornerPairsFindWhatTheGeneralSearchFinds) {
  if (!kHasQuadContact2D) GTEST_SKIP() << "no four-lane search on this processor";
  std::mt19937 rng(777);
  int answered = 0, hits = 0, impacts = 0, declined = 0;
  testing::internal::CaptureStdout();
  for (int i = 0; i < 100000; ++i) {
    const RIGIDBODY2D a = RandomQuad(rng);
    const RIGIDBODY2D b = RandomQuad(rng);
    const float dt = rng() % 4 == 0 ? 0.25f : 1.0f / 60;
    ContactShape2D sa = ShapeOf(a), sa2 = ShapeOf(a);
    const ContactShape2D sb = ShapeOf(b);
    if (!MayTouch(a, sa, b, sb, dt)) continue;
    Contact2D want, got;
    const bool wantHit = SearchGeneralContact(a, sa2, b, sb, dt, want);
    const int found = SearchQuadContact(a, sa, b, dt, got);
    if (found < 0) {
      ++declined;
      continue;
    }
    ++answered;
    ASSERT_EQ(found == 1, wantHit) << "pair " << i;
    if (!wantHit) continue;
    ++hits;
    impacts += want.t > 0.0f;
    EXPECT_TRUE(SameBits(got.t, want.t)) << "pair " << i << " t " << got.t << " vs " << want.t;
    EXPECT_TRUE(SameBits(got.n, want.n)) << "pair " << i;
    ASSERT_EQ(got.pairCount, want.pairCount) << "pair " << i;
    for (int k = 0; k < want.pairCount; ++k) {
      EXPECT_TRUE(SameBits(got.pairs[k].pa, want.pairs[k].pa) && SameBits(got.pairs[k].pb, want.pairs[k].pb))
          << "pair " << i << " contact point " << k;
    }
    if (HasFailure()) break;
  }
  testing::internal::GetCapturedStdout();
  EXPECT_GT(hits, 10000);
  EXPECT_GT(impacts, 500);
  EXPECT_GT(declined, 100);  // zeros, NaNs and flat outlines reach the general search
  EXPECT_GT(answered, 20000);
}

}  // namespace
}  // namespace zarn::physics
