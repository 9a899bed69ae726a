// Segment, ray and height-probe exports: strict plane crossings, first-hit walks, the two normal
// orientations written by the EX forms, and the state left alone or cleared on a miss.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ZarnMathLIB.h"
#include "support/vector_expect.h"
#include "fixture_mesh.h"

namespace zarn {
namespace {

using testing::AsPolygons;
using testing::AsVertex;
using testing::AsVertex2;

using zarn_test::ExpectVecNear;

struct Meshes {
  std::vector<POLYGON> polys;
  std::vector<ZARN_VERTEX> v1;
  std::vector<ZARN_VERTEX2> v2;
  explicit Meshes(const std::vector<Triangle>& t) : polys(AsPolygons(t)), v1(AsVertex(t)), v2(AsVertex2(t)) {}
  int PolyCount() const { return static_cast<int>(polys.size()); }
  int VertexCount() const { return static_cast<int>(v1.size()); }
};

TEST(SegmentQueries, StrictCrossingInsideATriangle) {
  Meshes m(testing::BoxRoom());
  struct Case {
    VECTOR a, b;
    int hit;
    const char* what;
  } cases[] = {
      {{1, 5, 3}, {1, -5, 3}, 1, "through the floor"},
      {{1, 5, 3}, {1, 0, 3}, 0, "ends on the floor's plane"},
      {{1, 5, 3}, {1, 6, 3}, 0, "inside the room"},
      {{1, 5, 3}, {1, 15, 3}, 1, "through the ceiling"},
      {{15, 5, 3}, {15, -5, 3}, 0, "beside the room"},
      {{-5, 5, 1}, {12, 5, 1}, 1, "through a wall"},
  };
  for (const Case& c : cases) {
    VECTOR a = c.a, b = c.b;
    EXPECT_EQ(LinePolysCollision(&a, &b, m.polys.data(), m.PolyCount()), c.hit) << c.what;
    EXPECT_EQ(LineVERTEXCollision(&a, &b, m.v1.data(), m.VertexCount()), c.hit) << c.what;
    EXPECT_EQ(LineVERTEX2Collision(&a, &b, m.v2.data(), m.VertexCount()), c.hit) << c.what;
  }
  VECTOR a{1, 5, 3}, b{1, -5, 3};
  EXPECT_EQ(LinePolysCollision(&a, &b, m.polys.data(), 0), 0);
  EXPECT_EQ(LineVERTEX2Collision(&a, &b, m.v2.data(), -3), 0);
}

TEST(SegmentQueries, Vertex2FormFillsTheFullRecordMeasuredFromB) {
  Meshes m(testing::Ramp());
  COLLISION_STATE s{};
  VECTOR a{25, 10, 1}, b{25, -10, 1};
  ASSERT_EQ(LineVERTEX2CollisionEX(&a, &b, m.v2.data(), m.VertexCount(), &s), 1);
  EXPECT_EQ(s.hitFound, 1);
  ExpectVecNear(s.hitPolygonPoint, {25, 2.5f, 1}, 1e-4f);
  ExpectVecNear(s.hitPoint, s.hitPolygonPoint, 0.0f);
  // TriangleNormal orientation: the ramp faces up.
  const float k = 1.0f / std::sqrt(1.25f);
  ExpectVecNear(s.hitNormal, {-0.5f * k, k, 0}, 1e-5f);
  const Triangle first = testing::Ramp()[0];
  const Triangle second = testing::Ramp()[1];
  const bool inFirst = std::memcmp(&s.hitPlanePoint, &first.p0, sizeof(VECTOR)) == 0;
  const bool inSecond = std::memcmp(&s.hitPlanePoint, &second.p0, sizeof(VECTOR)) == 0;
  EXPECT_TRUE(inFirst || inSecond);
  EXPECT_NEAR(Dot(s.hitNormal, s.hitPolygonPoint) + s.hitPlaneOffset, 0.0f, 1e-4f);

  // A miss clears hitFound and nothing else.
  VECTOR c{100, 10, 0}, d{100, -10, 0};
  const COLLISION_STATE before = s;
  EXPECT_EQ(LineVERTEX2CollisionEX(&c, &d, m.v2.data(), m.VertexCount(), &s), 0);
  EXPECT_EQ(s.hitFound, 0);
  s.hitFound = before.hitFound;
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

TEST(SegmentQueries, PlaneFormsUseTheOppositeNormalAndLeaveAMissAlone) {
  Meshes m(testing::Ramp());
  VECTOR a{25, 10, 1}, b{25, -10, 1};
  COLLISION_STATE s1{}, s2{};
  ASSERT_EQ(LineVERTEXCollisionEX(&a, &b, m.v1.data(), m.VertexCount(), &s1), 1);
  ASSERT_EQ(LinePolysCollisionEX(&a, &b, m.polys.data(), m.PolyCount(), &s2), 1);
  const float k = 1.0f / std::sqrt(1.25f);
  for (const COLLISION_STATE* s : {&s1, &s2}) {
    EXPECT_EQ(s->hitFound, 1);
    ExpectVecNear(s->hitNormal, {0.5f * k, -k, 0}, 1e-5f);
    ExpectVecNear(s->hitPolygonPoint, {25, 2.5f, 1}, 1e-4f);
  }
  COLLISION_STATE untouched{};
  std::memset(&untouched, 0x5A, sizeof untouched);
  const COLLISION_STATE before = untouched;
  VECTOR c{100, 10, 0}, d{100, -10, 0};
  EXPECT_EQ(LineVERTEXCollisionEX(&c, &d, m.v1.data(), m.VertexCount(), &untouched), 0);
  EXPECT_EQ(LinePolysCollisionEX(&c, &d, m.polys.data(), m.PolyCount(), &untouched), 0);
  EXPECT_EQ(std::memcmp(&untouched, &before, sizeof untouched), 0);
}

TEST(SegmentQueries, RayKeepsItsPrecisionFarFromTheWorldOrigin) {
  Meshes m(testing::BoxRoom());
  struct Case {
    VECTOR origin, direction;
  } cases[] = {
      {{1.25f, 3.5f, -2.75f}, {0.3f, -0.8f, 0.2f}},  // not of unit length, oblique
      {{-7.5f, 8.0f, 6.0f}, {0.05f, -0.9f, -0.1f}},
      {{0.5f, 2.0f, 0.25f}, {0.0f, -1.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    COLLISION_STATE s{};
    VECTOR o = c.origin, d = c.direction;
    ASSERT_EQ(RayVERTEX2CollisionEX(&o, &d, m.v2.data(), m.VertexCount(), &s), 1);
    const float t = o.y / -d.y;  // all rays go down to the floor
    ExpectVecNear(s.hitPolygonPoint, {o.x + t * d.x, 0, o.z + t * d.z}, 1e-3f);
    ExpectVecNear(s.hitNormal, {0, 1, 0}, 1e-5f);
  }
  COLLISION_STATE s{};
  s.hitFound = 1;
  VECTOR o{1, 5, 1}, zero{0, 0, 0};
  EXPECT_EQ(RayVERTEX2CollisionEX(&o, &zero, m.v2.data(), m.VertexCount(), &s), 0);
  EXPECT_EQ(s.hitFound, 0);
}

TEST(HeightProbes, FirstTriangleBelowInArrayOrderWins) {
  // Two stacked floors, the lower one first in the array, then the ramp and a lone wall.
  std::vector<Triangle> t;
  for (float y : {2.0f, 5.0f}) {
    t.push_back(testing::Facing({-10, y, -10}, {10, y, -10}, {0, y, 10}, {0, 1, 0}));
  }
  t = testing::Concat(t, testing::Ramp());
  t = testing::Concat(t, testing::Corner());
  Meshes m(t);
  struct Case {
    VECTOR p;
    float height;
    const char* what;
  } cases[] = {
      {{0, 10, 0}, 2.0f, "stacked floors: the first, not the highest"},
      {{0, 3, 0}, 2.0f, "between the floors"},
      {{0, 1, 0}, 0.0f, "below both floors"},
      {{25, 10, 0}, 2.5f, "ramp"},
      {{22, 10, 3}, 1.0f, "ramp, other triangle"},
      {{40, 5, 5}, 0.0f, "in a vertical wall's plane"},
      {{35, 5, 5}, 0.0f, "beside the walls"},
  };
  for (const Case& c : cases) {
    VECTOR p = c.p;
    EXPECT_NEAR(GetHeightAT(&p, m.polys.data(), m.PolyCount()), c.height, 1e-4f) << c.what;
    EXPECT_NEAR(GetHeightAtVERTEX(&p, m.v1.data(), m.VertexCount()), c.height, 1e-4f) << c.what;
    EXPECT_NEAR(GetHeightAtVERTEX2(&p, m.v2.data(), m.VertexCount()), c.height, 1e-4f) << c.what;
  }
  VECTOR p{0, 10, 0};
  EXPECT_EQ(GetHeightAT(&p, m.polys.data(), 0), 0.0f);
}

TEST(MeshUtilities, VnormalUsesTheSphereQueriesOrientation) {
  VECTOR p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 0, 1}, out{};
  EXPECT_EQ(GetVnormal(&out, &p0, &p1, &p2), &out);
  ExpectVecNear(out, {0, 1, 0}, 1e-6f);
}

TEST(MeshUtilities, FillBoxGrowsBothBoxesThenWidensThem) {
  std::vector<ZARN_VERTEX2> v = {testing::Vertex2({1, 2, 3}), testing::Vertex2({-4, 6, 0})};
  BBOX boxes[3] = {};
  // Seeded inverted: a vertex that lowers a minimum does not raise the maximum in the same step.
  boxes[1] = {5, 5, 5, -5, -5, -5};
  BBOX total = {0, 0, 0, 0, 0, 0};
  EXPECT_EQ(FillBOx(v.data(), 2, boxes, 1, &total), 1);
  const BBOX wantBox = {-4 - 20.0f, 2 - 20.0f, 0 - 20.0f, -5 + 20.0f, 6 + 20.0f, -5 + 20.0f};
  const BBOX wantTotal = {-4 - 20.0f, 0 - 20.0f, 0 - 20.0f, 1 + 20.0f, 6 + 20.0f, 3 + 20.0f};
  EXPECT_EQ(std::memcmp(&boxes[1], &wantBox, sizeof(BBOX)), 0);
  EXPECT_EQ(std::memcmp(&total, &wantTotal, sizeof(BBOX)), 0);
  const BBOX zero{};
  EXPECT_EQ(std::memcmp(&boxes[0], &zero, sizeof(BBOX)), 0);
  EXPECT_EQ(std::memcmp(&boxes[2], &zero, sizeof(BBOX)), 0);

  BBOX b = {0, 0, 0, 0, 0, 0}, t = b;
  EXPECT_EQ(FillBOx(v.data(), 0, &b, 0, &t), 1);
  EXPECT_EQ(b.minx, -20.0f);
  EXPECT_EQ(t.maxz, 20.0f);
  // A negative index would address memory before the caller's array.
  BBOX before = t;
  EXPECT_EQ(FillBOx(v.data(), 2, &b, -1, &t), 0);
  EXPECT_EQ(std::memcmp(&t, &before, sizeof(BBOX)), 0);
}

}  // namespace
}  // namespace zarn
