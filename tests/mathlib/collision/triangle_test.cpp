// The shared triangle routines: orientations, strict and inclusive comparisons, edge radii and
// the degenerate cases that must never leak non-numbers.
#include "collision/triangle.h"

#include <gtest/gtest.h>

#include "support/vector_expect.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "fixture_mesh.h"

namespace zarn {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using zarn_test::ExpectVecNear;
using zarn_test::Finite;


// Floor triangle at y = 0 facing up under TriangleNormal.
const Triangle kFloor = testing::Facing({0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0});

TEST(TriangleNormals, TheTwoOrientationsAreOpposite) {
  const VECTOR n = TriangleNormal(kFloor.p0, kFloor.p1, kFloor.p2);
  ExpectVecNear(n, {0, 1, 0}, 1e-6f);
  const PlaneEquation plane = TrianglePlane(kFloor.p0, kFloor.p1, kFloor.p2);
  ExpectVecNear(plane.n, {0, -1, 0}, 1e-6f);
  EXPECT_FLOAT_EQ(plane.d, 0.0f);
  const PlaneEquation raised = TrianglePlane({0, 3, 0}, {0, 3, 10}, {10, 3, 0});
  EXPECT_NEAR(Dot(raised.n, VECTOR{4, 3, 7}) + raised.d, 0.0f, 1e-5f);
}

TEST(TriangleNormals, DegenerateTrianglesHaveNoUsableNormal) {
  const VECTOR keep{7, 7, 7};
  struct Case {
    Triangle t;
    const char* what;
  } cases[] = {
      {{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, "one point"},
      {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, "collinear"},
      {{{0, 0, 0}, {1e-20f, 0, 0}, {0, 1e-20f, 0}}, "subnormal area"},
  };
  for (const Case& c : cases) {
    VECTOR n = keep;
    EXPECT_FALSE(TryTriangleNormal(c.t.p0, c.t.p1, c.t.p2, &n)) << c.what;
    ExpectVecNear(n, keep, 0.0f);
    EXPECT_FALSE(SegmentTriangleTest(c.t, {0, -1, 0}, {0, 1, 0})) << c.what;
    SphereContact contact;
    EXPECT_FALSE(SphereTriangleContact(c.t, c.t.p0, 1.0f, 1.0f, &contact)) << c.what;
  }
}

TEST(SegmentPlane, EndPointOnThePlaneIsNoCrossing) {
  struct Case {
    VECTOR p0, p1;
    bool crosses;
  } cases[] = {
      {{2, 1, 2}, {2, -1, 2}, true},
      {{2, 1, 2}, {2, 0, 2}, false},   // ends on the plane
      {{2, 0, 2}, {2, -1, 2}, false},  // starts on the plane
      {{2, 1, 2}, {2, 3, 2}, false},   // same side
      {{2, 0, 2}, {3, 0, 2}, false},   // lies in the plane
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentPlaneTest(kFloor, c.p0, c.p1).crosses, c.crosses)
        << c.p0.y << " -> " << c.p1.y;
  }
}

TEST(SegmentPlane, PointIsMeasuredFromTheStart) {
  const VECTOR n{0, 1, 0};
  ExpectVecNear(SegmentPlanePoint(n, {1, 4, 1}, {3, -4, 5}, 0.0f), {2, 0, 3}, 1e-5f);
  // Parallel to the plane: the start point.
  ExpectVecNear(SegmentPlanePoint(n, {1, 4, 1}, {5, 4, 1}, 0.0f), {1, 4, 1}, 0.0f);
}

TEST(PolygonAngles, EdgesAreInsideCornersAndEmptyPolygonsAreNot) {
  const VECTOR tri[3] = {kFloor.p0, kFloor.p1, kFloor.p2};
  struct Case {
    VECTOR p;
    bool inside;
    const char* what;
  } cases[] = {
      {{2, 0, 2}, true, "interior"},
      {{5, 0, 0}, true, "on an edge"},
      {{5, 0, 5}, true, "on the hypotenuse"},
      {{5, 0, -0.0005f}, true, "just beyond an edge: within 0.9999 of a full turn"},
      {{5, 0, -0.005f}, false, "beyond an edge by more than the tolerance"},
      {{0, 0, 0}, false, "on a corner"},
      {{6, 0, 6}, false, "outside"},
      {{2, 3, 2}, false, "above the interior"},
  };
  for (const Case& c : cases) EXPECT_EQ(PointInPolygonByAngles(c.p, tri), c.inside) << c.what;
  EXPECT_FALSE(PointInPolygonByAngles({2, 0, 2}, std::span<const VECTOR>()));
  EXPECT_EQ(VectorAngle({0, 0, 0}, {1, 0, 0}), 0.0);
  // A cosine that rounds just below -1 is still a straight angle: a point exactly on this edge
  // sums to a full turn.
  const VECTOR edgeTri[3] = {{0, 0, 2}, {2, 0, 2}, {0, 0, 4}};
  EXPECT_TRUE(PointInPolygonByAngles({1.3f, 0, 2.7f}, edgeTri));
  EXPECT_NEAR(VectorAngle({1, 0, 0}, {0, 0, 2}), std::acos(0.0), 1e-7);
}

TEST(SegmentPolygon, QuadUsesAllCornersAndShortPolygonsNeverHit) {
  const VECTOR quad[4] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  EXPECT_TRUE(SegmentPolygonTest(quad, {8, 1, 8}, {8, -1, 8}));  // outside the first triangle
  EXPECT_FALSE(SegmentPolygonTest(quad, {12, 1, 8}, {12, -1, 8}));
  EXPECT_FALSE(SegmentPolygonTest(std::span<const VECTOR>(quad, 2), {1, 1, 0}, {1, -1, 0}));
  SegmentPolygonHit hit;
  ASSERT_TRUE(SegmentPolygonTest(quad, {8, 1, 8}, {8, -3, 8}, &hit));
  ExpectVecNear(hit.point, {8, 0, 8}, 1e-5f);
  EXPECT_NEAR(std::fabs(hit.plane.n.y), 1.0f, 1e-6f);
}

TEST(SphereToPlane, RestingExactlyOneRadiusAwayIsInFront) {
  const VECTOR n{0, 1, 0}, p{0, 0, 0};
  struct Case {
    float y;
    int side;
  } cases[] = {
      {1.0f, kSphereInFront}, {std::nextafter(1.0f, 0.0f), kSphereIntersecting},
      {0.0f, kSphereIntersecting}, {-0.5f, kSphereIntersecting},
      {-1.0f, kSphereBehind}, {5.0f, kSphereInFront},
  };
  for (const Case& c : cases) {
    float distance = kNaN;
    EXPECT_EQ(ClassifySphereToPlane({3, c.y, 4}, n, p, 1.0f, &distance), c.side) << c.y;
    EXPECT_FLOAT_EQ(distance, c.y);
  }
}

TEST(SphereToPlane, OffsetPlacesTheSurfaceOnThePlaneOnTheCentresSide) {
  const VECTOR n{0, 1, 0};
  ExpectVecNear(CollisionOffset(n, 1.0f, 0.25f), {0, 0.75f, 0}, 1e-7f);
  ExpectVecNear(CollisionOffset(n, 1.0f, -0.25f), {0, -0.75f, 0}, 1e-7f);
  ExpectVecNear(CollisionOffset(n, 1.0f, 0.0f), {0, -1.0f, 0}, 1e-7f);
}

TEST(SphereTriangle, EdgeRadiusDecidesNearMisses) {
  // Centre 0.5 above the plane, beside the edge x = 0 of the floor triangle.
  struct Case {
    float x;
    bool halfRadius, fullRadius;
  } cases[] = {
      {2.0f, true, true},     // projects inside
      {-0.3f, true, true},    // edge at 0.42 < 0.5
      {-0.7f, false, true},   // edge at 0.86: beyond r / 2, within r
      {-1.2f, false, false},  // edge at 1.30
  };
  for (const Case& c : cases) {
    const VECTOR centre{c.x, c.x < 0 ? 0.3f : 0.5f, 5};
    SphereContact contact;
    EXPECT_EQ(SphereTriangleContact(kFloor, centre, 1.0f, 0.5f, &contact), c.halfRadius) << c.x;
    const VECTOR corners[3] = {kFloor.p0, kFloor.p1, kFloor.p2};
    EXPECT_EQ(SpherePolygonTest(corners, centre, 1.0f), c.fullRadius) << c.x;
  }
}

TEST(SphereTriangle, ContactPushesOutOfThePlane) {
  SphereContact c;
  ASSERT_TRUE(SphereTriangleContact(kFloor, {2, 0.25f, 2}, 1.0f, 0.5f, &c));
  ExpectVecNear(c.normal, {0, 1, 0}, 1e-6f);
  ExpectVecNear(c.offset, {0, 0.75f, 0}, 1e-6f);
  // From below the sphere is pushed further below.
  ASSERT_TRUE(SphereTriangleContact(kFloor, {2, -0.25f, 2}, 1.0f, 0.5f, &c));
  ExpectVecNear(c.offset, {0, -0.75f, 0}, 1e-6f);
}

TEST(SphereMeshPushTest, FirstTouchedTriangleWinsAndPartialTriplesAreIgnored) {
  std::vector<ZARN_VERTEX2> v = testing::AsVertex2(testing::BoxRoom());
  VECTOR out{};
  // Near the floor only.
  EXPECT_TRUE(SphereMeshPush(&out, {1, 0.5f, 2}, v, 1.0f));
  ExpectVecNear(out, {1, 1, 2}, 1e-5f);
  // In the middle of the room nothing is touched; out is the centre.
  EXPECT_FALSE(SphereMeshPush(&out, {0, 5, 0}, v, 1.0f));
  ExpectVecNear(out, {0, 5, 0}, 0.0f);
  // Full radius at edges: 0.8 beside the floor's outer edge (x = 10), outside the room.
  std::vector<ZARN_VERTEX2> floorOnly(v.begin(), v.begin() + 6);
  EXPECT_TRUE(SphereMeshPush(&out, {10.6f, 0.5f, 0}, floorOnly, 1.0f));
  // A trailing incomplete triple is never read: the last two floor vertices plus a third one
  // past the count would form a touching triangle.
  std::vector<ZARN_VERTEX2> partial(floorOnly.begin() + 3, floorOnly.end());
  EXPECT_FALSE(SphereMeshPush(&out, {1, 0.5f, 2}, std::span(partial).first(2), 1.0f));
  EXPECT_TRUE(SphereMeshPush(&out, {-1, 0.5f, 2}, partial, 1.0f));
}

TEST(Degenerate, NearestPointOnAZeroEdgeNeverCountsAsContact) {
  const VECTOR corners[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  EXPECT_FALSE(EdgeSphereTest({0, 0, 0}, corners, 1.0f));
  EXPECT_FALSE(Finite(NearestPointOnSegment({1, 1, 1}, {1, 1, 1}, {0, 0, 0})));
  ExpectVecNear(NearestPointOnSegment({0, 0, 0}, {4, 0, 0}, {-1, 2, 0}), {0, 0, 0}, 0.0f);
  ExpectVecNear(NearestPointOnSegment({0, 0, 0}, {4, 0, 0}, {9, 2, 0}), {4, 0, 0}, 0.0f);
  ExpectVecNear(NearestPointOnSegment({0, 0, 0}, {4, 0, 0}, {3, 2, 0}), {3, 0, 0}, 1e-6f);
}

}  // namespace
}  // namespace zarn

namespace zarn {
namespace {

// Random triangles at many scales for the quick-rejection checks, and the probes around them.
// Triangle i has the scale 10^(lowestPower + i % powers); its first corner lies within `reach`
// scales of the origin on each axis, the other two within `size` scales of the first. Every
// `sliverEvery`-th triangle is squashed to a thousandth in y: needles and slivers.
struct TriangleShapes {
  int lowestPower, powers;
  float reach, size;
  int sliverEvery = 0;  // 0: none
};

// The angle sum at which a point counts as inside: 0.9999 of a full turn.
constexpr double kInsideAngleSum = 6.282556988648868;

class RandomTriangles {
 public:
  RandomTriangles(uint32_t seed, TriangleShapes shapes) : rng_(seed), shapes_(shapes) {}

  float Scale(int i) const { return std::pow(10.0f, static_cast<float>(shapes_.lowestPower + i % shapes_.powers)); }
  float Unit() { return unit_(rng_); }                 // in [-1, 1]
  float Magnitude() { return std::fabs(unit_(rng_)); }  // in [0, 1]
  // A displacement with each coordinate within `length`.
  VECTOR Offset(float length) { return VECTOR{Unit(), Unit(), Unit()} * length; }

  Triangle Next(int i) {
    const float scale = Scale(i);
    const float squash = shapes_.sliverEvery != 0 && i % shapes_.sliverEvery == 0 ? 1e-3f : 1.0f;
    const VECTOR first = Offset(shapes_.reach * scale);
    auto corner = [&] {
      VECTOR d = Offset(shapes_.size * scale);
      d.y *= squash;
      return first + d;
    };
    const VECTOR second = corner();
    return {first, second, corner()};
  }

  // A point of the triangle: a random blend of its corners.
  VECTOR PointOf(const Triangle& t) {
    const float w0 = Magnitude(), w1 = Magnitude() * (1 - w0);
    return t.p0 + (t.p1 - t.p0) * w0 + (t.p2 - t.p0) * w1;
  }

 private:
  std::mt19937 rng_;
  std::uniform_real_distribution<float> unit_{-1.0f, 1.0f};
  TriangleShapes shapes_;
};

// The quick rejections may only say "no" where the exact tests say "no": centres and segment
// ends are placed around the boundary (distance r, and the plane itself) at many scales.
TEST(QuickRejections, NeverDisagreeWithTheExactTests) {
  RandomTriangles gen(99, {.lowestPower = -2, .powers = 7, .reach = 1.0f, .size = 0.1f});  // 0.01 .. 10000
  int rejected = 0, exactHits = 0;
  for (int i = 0; i < 200000; ++i) {
    const float scale = gen.Scale(i);
    const Triangle t = gen.Next(i);
    VECTOR n;
    if (!TryTriangleNormal(t.p0, t.p1, t.p2, &n)) continue;
    const float r = gen.Magnitude() * scale * 0.05f;
    const VECTOR onPlane = t.p0 + gen.Offset(scale * 0.1f);
    const VECTOR along = onPlane - n * Dot(n, onPlane - t.p0);
    const float k = 1.0f + gen.Unit() * (i % 2 ? 1e-3f : 0.5f);
    const VECTOR centre = along + n * (r * k);
    float distance;
    const bool cuts = ClassifySphereToPlane(centre, n, t.p0, r, &distance) == kSphereIntersecting;
    const bool quickNo = SphereClearlyOffPlane(t, centre, r);
    exactHits += cuts;
    rejected += quickNo;
    ASSERT_FALSE(cuts && quickNo) << "sphere case " << i;

    const VECTOR p0 = along + n * (r * k);
    const VECTOR p1 = along - n * (r * gen.Unit() * (i % 3 ? 1e-4f : 1.0f)) + gen.Offset(scale);
    ASSERT_FALSE(SegmentPlaneTest(t, p0, p1).crosses && SegmentClearlyOffPlane(t, p0, p1))
        << "segment case " << i;
  }
  EXPECT_GT(rejected, 10000);
  EXPECT_GT(exactHits, 10000);
}

// Points around triangles of many shapes (needles included), on their plane and off it: a point
// the box test calls clearly outside never reaches the angle-sum threshold, and a centre it
// calls away from the edges has no edge within the radius.
TEST(QuickRejections, BoxTestsNeverDisagreeWithTheAngleSumOrTheEdges) {
  RandomTriangles gen(4242, {.lowestPower = -1, .powers = 5, .reach = 10.0f, .size = 1.0f, .sliverEvery = 4});
  int rejected = 0, inside = 0;
  for (int i = 0; i < 200000; ++i) {
    const float scale = gen.Scale(i);
    const Triangle t = gen.Next(i);
    const VECTOR corners[3] = {t.p0, t.p1, t.p2};
    // Near the triangle: a point of it pushed a little off its plane and sideways.
    const VECTOR blend = gen.PointOf(t);
    const VECTOR p = blend + gen.Offset(scale * 0.3f * gen.Magnitude());
    const bool quickNo = PointClearlyOutsidePolygon(p, corners);
    const bool passes = PolygonAngleSum(p, corners) >= kInsideAngleSum;
    rejected += quickNo;
    inside += passes;
    ASSERT_FALSE(quickNo && passes) << "angle case " << i;

    const float r = gen.Magnitude() * scale * 0.3f;
    bool edgeNear = false;
    for (int e = 0; e < 3; ++e) {
      const VECTOR q = NearestPointOnSegment(corners[e], corners[(e + 1) % 3], p);
      edgeNear = edgeNear || std::sqrt(Dot(q - p, q - p)) < r * 0.999f;
    }
    ASSERT_FALSE(edgeNear && CentreClearlyAwayFromEdges(p, corners, r)) << "edge case " << i;
  }
  EXPECT_GT(rejected, 10000);
  EXPECT_GT(inside, 10000);
}

// Vertical probes and level sight lines: on their fixed axes the crossing point is the start's
// coordinate, so the box test may run before the point exists; it must never reject a crossing
// that the angle sum accepts.
TEST(QuickRejections, AxisAlignedSegmentsMatchTheExactCrossing) {
  RandomTriangles gen(777, {.lowestPower = -1, .powers = 4, .reach = 5.0f, .size = 1.0f});
  int rejected = 0, hits = 0;
  for (int i = 0; i < 200000; ++i) {
    const float scale = gen.Scale(i);
    const Triangle t = gen.Next(i);
    const VECTOR corners[3] = {t.p0, t.p1, t.p2};
    const VECTOR p0 = gen.PointOf(t) + gen.Offset(scale * 0.7f);
    VECTOR p1 = p0 + gen.Offset(scale * 3.0f);
    if (i % 3 == 0) p1.x = p0.x;
    if (i % 3 == 1) p1.y = p0.y;
    if (i % 2 == 0) p1.z = p0.z;
    const bool quickNo = SegmentClearlyBesidePolygon(p0, p1, corners);
    const SegmentPlaneCrossing c = SegmentPlaneTest(t, p0, p1);
    bool accepted = false;
    if (c.crosses) {
      const VECTOR p = SegmentPlanePoint(c.plane.n, p0, p1, c.plane.d);
      accepted = PolygonAngleSum(p, corners) >= kInsideAngleSum;
    }
    rejected += quickNo;
    hits += accepted;
    ASSERT_FALSE(quickNo && accepted) << "case " << i;
  }
  EXPECT_GT(rejected, 10000);
  EXPECT_GT(hits, 5000);
}

}  // namespace
}  // namespace zarn
