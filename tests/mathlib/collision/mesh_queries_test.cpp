// The mesh collision exports over the shared fixture: which walks stop at the first hit, which
// keep going, what each writes into the state, and the degenerate and partial inputs.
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
using testing::StateAt;

using zarn_test::ExpectVecNear;
using zarn_test::Finite;


// Three overlapping floors at y = 0, 0.1 and 0.2 under a unit sphere at y = 0.5: each hit pushes
// the centre to 1 above its own floor.
std::vector<Triangle> StackedFloors() {
  std::vector<Triangle> t;
  for (float y : {0.0f, 0.1f, 0.2f}) {
    t.push_back(testing::Facing({-5, y, -5}, {5, y, -5}, {0, y, 5}, {0, 1, 0}));
  }
  return t;
}

TEST(SphereStateQueries, StuckDecidesWhereTheWalkEnds) {
  struct Case {
    int stuckOnEntry;
    float pushedY;
  } cases[] = {{0, 1.1f}, {1, 1.0f}};
  const std::vector<POLYGON> polys = AsPolygons(StackedFloors());
  const std::vector<ZARN_VERTEX> verts = AsVertex(StackedFloors());
  for (const Case& c : cases) {
    COLLISION_STATE a = StateAt({0, 0.5f, 0}, 1.0f);
    a.stuck = c.stuckOnEntry;
    COLLISION_STATE b = a;
    VECTOR outA{}, outB{};
    CheckForCollision1(&outA, &a, const_cast<POLYGON*>(polys.data()), 3);
    CheckForCollisionVERTEX(&outB, &b, const_cast<ZARN_VERTEX*>(verts.data()), 9);
    for (auto [out, s] : {std::pair{outA, &a}, std::pair{outB, &b}}) {
      ExpectVecNear(out, {0, c.pushedY, 0}, 1e-5f);
      ExpectVecNear(s->hitPolygonPoint, out, 0.0f);
      ExpectVecNear(s->hitNormal, {0, 1, 0}, 1e-6f);
      EXPECT_EQ(s->hitFound, 1);
      EXPECT_EQ(s->stuck, 1);
      ExpectVecNear(s->position, {0, 0.5f, 0}, 0.0f);  // the centre never moves
    }
  }
}

TEST(SphereStateQueries, MissCopiesTheCentreOnly) {
  const std::vector<POLYGON> polys = AsPolygons(testing::BoxRoom());
  COLLISION_STATE s = StateAt({0, 5, 0}, 1.0f);
  std::memset(&s.hitPoint, 0x7F, sizeof s.hitPoint);
  const COLLISION_STATE before = s;
  VECTOR out{9, 9, 9};
  CheckForCollision1(&out, &s, const_cast<POLYGON*>(polys.data()), static_cast<int>(polys.size()));
  ExpectVecNear(out, {0, 5, 0}, 0.0f);
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
  CheckForCollision1(&out, &s, nullptr, 0);
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

TEST(SphereStateQueries, EdgesCountWithinHalfTheRadius) {
  // The floor triangle's edge x = 0, centre 0.3 above the plane.
  const std::vector<Triangle> tri = {testing::Facing({0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0})};
  const std::vector<POLYGON> polys = AsPolygons(tri);
  struct Case {
    float x;
    int hit;
  } cases[] = {{-0.3f, 1}, {-0.7f, 0}};
  for (const Case& c : cases) {
    COLLISION_STATE s = StateAt({c.x, 0.3f, 5}, 1.0f);
    VECTOR out{};
    CheckForCollision1(&out, &s, const_cast<POLYGON*>(polys.data()), 1);
    EXPECT_EQ(s.hitFound, c.hit) << c.x;
    VECTOR n{};
    VECTOR centre{c.x, 0.3f, 5};
    EXPECT_EQ(CheckForCollisionNormal(&out, &n, &centre, 1.0f, const_cast<POLYGON*>(polys.data()), 1),
              c.hit);
  }
}

TEST(SphereStateQueries, PushingWalkClearsTwoWallsOfACorner) {
  const std::vector<ZARN_VERTEX2> v = AsVertex2(testing::Corner());
  COLLISION_STATE s = StateAt({39.5f, 5, 0.5f}, 1.0f);
  s.stuck = 5;
  VECTOR out{};
  CheckForCollisionVERTEX2(&out, &s, const_cast<ZARN_VERTEX2*>(v.data()), static_cast<int>(v.size()));
  ExpectVecNear(out, {39, 5, 1}, 1e-5f);
  ExpectVecNear(s.position, out, 0.0f);
  ExpectVecNear(s.hitPoint, out, 0.0f);
  ExpectVecNear(s.hitPolygonPoint, out, 0.0f);
  ExpectVecNear(s.hitNormal, {0, 0, 1}, 1e-6f);  // the last wall
  EXPECT_EQ(s.hitFound, 1);
  EXPECT_EQ(s.stuck, 5);  // never read or written
}

TEST(SphereStateQueries, PlaneOnlyWalkTakesTheWholePlane) {
  // Far outside the floor triangle but within a radius of its plane.
  const std::vector<POLYGON> polys = AsPolygons(testing::Ramp());
  COLLISION_STATE s = StateAt({100, 2.5f + 0.5f, 0}, 1.0f);
  s.hitFound = 1;
  VECTOR out{};
  CheckForCollision2(&out, &s, const_cast<POLYGON*>(polys.data()), 2);
  EXPECT_EQ(s.hitFound, 0);  // the ramp's plane is far below x = 100
  s.position = {25, 2.5f + 0.5f, 50};  // above the ramp's line, far off to the side
  CheckForCollision2(&out, &s, const_cast<POLYGON*>(polys.data()), 2);
  ASSERT_EQ(s.hitFound, 1);
  const double expected = 0.5 * 10.0 / std::sqrt(125.0);  // 0.5 vertical on a 1:2 slope
  EXPECT_NEAR(std::fabs(s.hitDistance), expected, 1e-5);
  EXPECT_NEAR(out.y - 0.5f * out.x, -10.0f, 1e-4f);  // projected onto y = (x - 20) / 2
}

TEST(SphereStateQueries, PlaneOnlyWalkReportsZeroAreaPolygonsAtDistanceZero) {
  const std::vector<POLYGON> polys =
      AsPolygons({{{100, 100, 100}, {100, 100, 100}, {100, 100, 100}}});
  COLLISION_STATE s = StateAt({1, 2, 3}, 1.0f);
  VECTOR out{};
  CheckForCollision2(&out, &s, const_cast<POLYGON*>(polys.data()), 1);
  EXPECT_EQ(s.hitFound, 1);
  EXPECT_EQ(s.hitDistance, 0.0);
  ExpectVecNear(out, {1, 2, 3}, 0.0f);
}

TEST(SphereStateQueries, ZeroAreaTrianglesNeverLeakNonNumbers) {
  std::vector<Triangle> tris = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                                {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}};
  const std::vector<POLYGON> polys = AsPolygons(tris);
  const std::vector<ZARN_VERTEX> v1 = AsVertex(tris);
  const std::vector<ZARN_VERTEX2> v2 = AsVertex2(tris);
  COLLISION_STATE s = StateAt({0, 0.1f, 0}, 1.0f);
  VECTOR out{}, n{};
  CheckForCollision1(&out, &s, const_cast<POLYGON*>(polys.data()), 2);
  CheckForCollisionVERTEX(&out, &s, const_cast<ZARN_VERTEX*>(v1.data()), 6);
  CheckForCollisionVERTEX2(&out, &s, const_cast<ZARN_VERTEX2*>(v2.data()), 6);
  EXPECT_EQ(s.hitFound, 0);
  EXPECT_TRUE(Finite(out) && Finite(s.position) && Finite(s.hitPolygonPoint) && Finite(s.hitNormal));
  VECTOR centre{0, 0, 0};
  EXPECT_EQ(CheckForCollisionNormal(&out, &n, &centre, 1.0f, const_cast<POLYGON*>(polys.data()), 2), 0);
  EXPECT_EQ(GetHeightAtVERTEX2(&centre, const_cast<ZARN_VERTEX2*>(v2.data()), 6), 0.0f);
  VECTOR a{0, 1, 0}, b{0, -1, 0};
  EXPECT_EQ(LineVERTEX2CollisionEX(&a, &b, const_cast<ZARN_VERTEX2*>(v2.data()), 6, &s), 0);
  VECTOR g{};
  GetVnormal(&g, &tris[1].p0, &tris[1].p1, &tris[1].p2);
  ExpectVecNear(g, {0, 0, 0}, 0.0f);
}

TEST(SphereStateQueries, CountNotAMultipleOfThreeIgnoresTheTail) {
  // Six vertices: the floor's first triangle, then a second one that touches the sphere. With a
  // count of 5 the second triple is incomplete and must not be used.
  std::vector<Triangle> tris = {testing::Facing({50, 0, 50}, {51, 0, 50}, {50, 0, 51}, {0, 1, 0}),
                                testing::Facing({-5, 0, -5}, {5, 0, -5}, {0, 0, 5}, {0, 1, 0})};
  std::vector<ZARN_VERTEX2> v2 = AsVertex2(tris);
  std::vector<ZARN_VERTEX> v1 = AsVertex(tris);
  COLLISION_STATE s = StateAt({0, 0.5f, 0}, 1.0f);
  VECTOR out{};
  CheckForCollisionVERTEX2(&out, &s, v2.data(), 5);
  EXPECT_EQ(s.hitFound, 0);
  CheckForCollisionVERTEX(&out, &s, v1.data(), 5);
  EXPECT_EQ(s.hitFound, 0);
  VECTOR a{0, 1, 0}, b{0, -1, 0};
  EXPECT_EQ(LineVERTEX2Collision(&a, &b, v2.data(), 5), 0);
  EXPECT_EQ(LineVERTEX2Collision(&a, &b, v2.data(), 6), 1);
  EXPECT_EQ(CheckForCollisionVERTEX2_EllipsoidStop({0, 2, 0}, {1, 1, 1}, {0, -5, 0}, v2.data(), 5), 0);
  EXPECT_EQ(CheckForCollisionVERTEX2_EllipsoidStop({0, 2, 0}, {1, 1, 1}, {0, -5, 0}, v2.data(), 6), 1);

  // Arrays of exactly five elements: under the address sanitizer any read of a sixth fails.
  std::vector<ZARN_VERTEX2> exact2(v2.begin(), v2.begin() + 5);
  std::vector<ZARN_VERTEX> exact1(v1.begin(), v1.begin() + 5);
  COLLISION_STATE e = StateAt({0, 0.5f, 0}, 1.0f);
  e.velocity = {0, -1, 0};
  CheckForCollisionVERTEX2(&out, &e, exact2.data(), 5);
  CheckForCollisionVERTEX(&out, &e, exact1.data(), 5);
  EXPECT_EQ(LineVERTEXCollision(&a, &b, exact1.data(), 5), 0);
  EXPECT_EQ(LineVERTEX2CollisionEX(&a, &b, exact2.data(), 5, &e), 0);
  EXPECT_EQ(RayVERTEX2CollisionEX(&a, &b, exact2.data(), 5, &e), 0);
  EXPECT_EQ(LineVERTEXCollisionEX(&a, &b, exact1.data(), 5, &e), 0);
  EXPECT_EQ(GetHeightAtVERTEX(&a, exact1.data(), 5), 0.0f);
  EXPECT_EQ(GetHeightAtVERTEX2(&a, exact2.data(), 5), 0.0f);
  CheckCollision(nullptr, &e, exact2.data(), 5, 0);
  EXPECT_EQ(e.hitFound, 0);
  VECTOR pos{0, 2, 0}, radii{1, 1, 1}, vel{0, -5, 0};
  EXPECT_EQ(CollisionWith_VERTEX2(&pos, &radii, &vel, exact2.data(), 5), 0);
}

TEST(ClassifySphereExport, WritesTheSignedDistance) {
  VECTOR n{0, 0, 1}, p{0, 0, 2}, c{5, 5, 2.5f};
  float d = 0;
  EXPECT_EQ(GetClassifySphere(&c, &n, &p, 1.0f, &d), 1);
  EXPECT_FLOAT_EQ(d, 0.5f);
  c.z = 3.0f;
  EXPECT_EQ(GetClassifySphere(&c, &n, &p, 1.0f, &d), 2);
  c.z = -3.0f;
  EXPECT_EQ(GetClassifySphere(&c, &n, &p, 1.0f, &d), 0);
  EXPECT_FLOAT_EQ(d, -5.0f);
}

TEST(SphereNormalExport, ReportsTheUnnormalisedCrossProduct) {
  const std::vector<POLYGON> polys = AsPolygons(testing::Ramp());
  VECTOR centre{25, 2.8f, 0}, pos{}, n{7, 7, 7};
  ASSERT_EQ(CheckForCollisionNormal(&pos, &n, &centre, 1.0f, const_cast<POLYGON*>(polys.data()), 2), 1);
  const POLYGON& p = polys[0];
  const VECTOR e1{p.v[1].x - p.v[0].x, p.v[1].y - p.v[0].y, p.v[1].z - p.v[0].z};
  const VECTOR e2{p.v[2].x - p.v[0].x, p.v[2].y - p.v[0].y, p.v[2].z - p.v[0].z};
  ExpectVecNear(n, Cross(e1, e2), 1e-4f);
  EXPECT_GT(pos.y, centre.y);  // pushed up off the ramp
  centre = {0, 50, 0};
  n = {7, 7, 7};
  EXPECT_EQ(CheckForCollisionNormal(&pos, &n, &centre, 1.0f, const_cast<POLYGON*>(polys.data()), 2), 0);
  ExpectVecNear(pos, centre, 0.0f);
  ExpectVecNear(n, {7, 7, 7}, 0.0f);
}

}  // namespace
}  // namespace zarn
