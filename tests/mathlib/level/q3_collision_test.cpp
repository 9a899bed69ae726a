// Collision against the hand-made room (engine axes: floor top at y = 0, wall at 128 <= x <= 144,
// a non-solid water box at -100 <= x <= -50, 0 <= y <= 50, 50 <= z <= 100).
#include <gtest/gtest.h>

#include <cmath>

#include "ZarnMathLIB.h"
#include "level/q3_level.h"
#include "level_test_support.h"

namespace {

constexpr float kEps = 0.03125f;

class LevelCollision : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = std::make_unique<q3test::TempLevelFile>(q3test::SampleRoom().Build());
    ASSERT_TRUE(q3test::LoadThroughExport(tmp_->path()));
  }
  void TearDown() override { GetQ3BSP_Free(); }

  static Q3BSP_TRACE Line(VECTOR a, VECTOR b, int32_t* hit = nullptr) {
    Q3BSP_TRACE t{};
    const int32_t r = GetQ3BSP_CollisionLine(&a, &b, &t);
    if (hit) *hit = r;
    return t;
  }
  static Q3BSP_TRACE Sphere(VECTOR a, VECTOR b, float radius) {
    Q3BSP_TRACE t{};
    GetQ3BSP_CollisionSphere(&a, &b, radius, &t);
    return t;
  }

  std::unique_ptr<q3test::TempLevelFile> tmp_;
};

TEST_F(LevelCollision, RayStopsOneEpsilonShortOfTheFloor) {
  int32_t hit = 0;
  const Q3BSP_TRACE t = Line({0, 100, 0}, {0, -100, 0}, &hit);
  EXPECT_EQ(hit, 1);
  EXPECT_NEAR(t.fraction, (100 - kEps) / 200, 1e-6);
  EXPECT_NEAR(t.end.y, kEps, 1e-4);
  EXPECT_FLOAT_EQ(t.normal.y, 1);
  EXPECT_EQ(t.startsOut, 1);
  EXPECT_EQ(t.allSolid, 0);
  EXPECT_FLOAT_EQ(t.finalPosition.x, 0);
}

TEST_F(LevelCollision, SphereStopsTheRadiusFartherThanTheRay) {
  const Q3BSP_TRACE ray = Line({0, 50, 0}, {200, 50, 0});
  const Q3BSP_TRACE sphere = Sphere({0, 50, 0}, {200, 50, 0}, 16);
  EXPECT_NEAR(ray.end.x, 128 - kEps, 1e-4);
  EXPECT_NEAR(sphere.end.x, 128 - 16 - kEps, 1e-4);
  EXPECT_FLOAT_EQ(sphere.normal.x, -1);
}

TEST_F(LevelCollision, MissKeepsTheEndAndTheLastHitNormal) {
  Line({0, 50, 0}, {200, 50, 0});  // hits the wall: normal (-1, 0, 0)
  int32_t hit = 1;
  const Q3BSP_TRACE t = Line({0, 50, 0}, {50, 60, 70}, &hit);
  EXPECT_EQ(hit, 0);
  EXPECT_EQ(t.fraction, 1.0f);
  EXPECT_EQ(t.end.x, 50.0f);
  EXPECT_EQ(t.end.y, 60.0f);
  EXPECT_EQ(t.end.z, 70.0f);
  EXPECT_FLOAT_EQ(t.normal.x, -1);
}

TEST_F(LevelCollision, NonSolidBrushesDoNotStopTraces) {
  const Q3BSP_TRACE t = Line({-120, 25, 75}, {-30, 25, 75});
  EXPECT_EQ(t.fraction, 1.0f);
}

TEST_F(LevelCollision, StartInsideAndAllSolid) {
  struct Case {
    VECTOR a, b;
    uint8_t startsOut, allSolid;
  };
  for (const Case& c : {Case{{0, -8, 0}, {0, 100, 0}, 0, 0}, Case{{0, -8, 0}, {10, -8, 5}, 0, 1},
                        Case{{0, 8, 0}, {0, -8, 0}, 1, 0}}) {
    const Q3BSP_TRACE t = Line(c.a, c.b);
    EXPECT_EQ(t.startsOut, c.startsOut) << c.a.y << " -> " << c.b.y;
    EXPECT_EQ(t.allSolid, c.allSolid) << c.a.y << " -> " << c.b.y;
    if (c.startsOut == 0) {
      EXPECT_EQ(t.fraction, 1.0f);
    }
  }
}

TEST_F(LevelCollision, SlideAlongTheWall) {
  const VECTOR start{0, 50, 0}, move{200, 0, 100};
  Q3BSP_TRACE t{};
  EXPECT_EQ(GetQ3BSP_CollisionSphereSlide(&start, &move, 16, &t, nullptr), 1);
  // Stopped in x just short of the wall, the z movement kept in full.
  EXPECT_NEAR(t.finalPosition.x, 128 - 16 - kEps, 0.01);
  EXPECT_FLOAT_EQ(t.finalPosition.y, 50);
  EXPECT_NEAR(t.finalPosition.z, 100, 1e-3);
  EXPECT_FLOAT_EQ(t.normal.x, -1);
}

// Starts at or just inside the floor's surface (top at y = 0, so a radius-16 sphere touches at
// y = 16): a stop one epsilon short of a plane can leave the next start there by rounding, and
// such a start must not let the sphere sink. Deeper starts still count as inside.
TEST_F(LevelCollision, SphereStartingOnTheSurface) {
  struct Case {
    const char* what;
    VECTOR a, b;
    float fraction;
    uint8_t startsOut;
  };
  const Case cases[] = {
      {"a hair above, moving in by less than the epsilon", {0, 16.01f, 0}, {0, 15.995f, 0}, 0, 1},
      {"a hair above, moving in and along", {0, 16.01f, 0}, {10, 11, 0}, 0, 1},
      {"a hair above, moving along", {0, 16.01f, 0}, {10, 16.01f, 0}, 1, 1},
      {"a hair inside, moving in", {0, 15.99f, 0}, {10, 11, 0}, 0, 1},
      {"a hair inside, moving along", {0, 15.99f, 0}, {10, 15.99f, 0}, 1, 0},
      {"a hair inside, moving out", {0, 15.99f, 0}, {0, 30, 0}, 1, 0},
      {"deep inside, moving in", {0, 8, 0}, {10, 4, 0}, 1, 0},
  };
  for (const Case& c : cases) {
    const Q3BSP_TRACE t = Sphere(c.a, c.b, 16);
    EXPECT_EQ(t.fraction, c.fraction) << c.what;
    EXPECT_EQ(t.startsOut, c.startsOut) << c.what;
    if (c.fraction == 0) {
      EXPECT_EQ(t.normal.y, 1.0f) << c.what;
    }
  }
}

// A sphere beyond the wall's top edge (x = 128, y = 256) is behind both pushed-out sides there
// but 16.97 from the edge: it is outside, and moving at the edge it stops where it touches.
TEST_F(LevelCollision, SphereBeyondAnEdgeStopsAtTheEdge) {
  const VECTOR a{116, 268, 0}, b{140, 244, 0};
  const Q3BSP_TRACE t = Sphere(a, b, 16);
  EXPECT_EQ(t.startsOut, 1);
  ASSERT_LT(t.fraction, 0.1f);
  EXPECT_NEAR(std::hypot(t.end.x - 128, t.end.y - 256), 16 + kEps, 2e-3);
  EXPECT_NEAR(t.normal.x, -std::sqrt(0.5f), 1e-3);
  EXPECT_NEAR(t.normal.y, std::sqrt(0.5f), 1e-3);
  // Away from the edge or along it the wall does not stop it; into the edge from farther off
  // the pushed-out sides stop it first, as before.
  EXPECT_EQ(Sphere(a, {100, 300, 0}, 16).fraction, 1.0f);
  EXPECT_EQ(Sphere(a, {116, 268, 40}, 16).fraction, 1.0f);
  const Q3BSP_TRACE far = Sphere({100, 300, 0}, {140, 260, 0}, 16);
  EXPECT_LT(far.fraction, 1.0f);
  EXPECT_GE(std::hypot(far.end.x - 128, far.end.y - 256), 16.0f);
}

TEST_F(LevelCollision, SlideWithoutMovementMakesNoTrace) {
  const VECTOR start{1, 2, 3}, none{0, 0, 0};
  Q3BSP_TRACE t{};
  t.fraction = 7;
  t.startsOut = 9;
  EXPECT_EQ(GetQ3BSP_CollisionSphereSlide(&start, &none, 16, &t, nullptr), 0);
  EXPECT_EQ(t.fraction, 7.0f);
  EXPECT_EQ(t.startsOut, 9);
  EXPECT_EQ(t.finalPosition.x, 1.0f);
  EXPECT_EQ(t.finalPosition.z, 3.0f);
}

TEST_F(LevelCollision, FreeSlideReachesTheTarget) {
  const VECTOR start{0, 50, 0}, move{30, 0, -40};
  Q3BSP_TRACE t{};
  EXPECT_EQ(GetQ3BSP_CollisionSphereSlide(&start, &move, 8, &t, nullptr), 1);
  EXPECT_NEAR(t.finalPosition.x, 30, 1e-3);
  EXPECT_NEAR(t.finalPosition.z, -40, 1e-3);
}

TEST_F(LevelCollision, BoxCornerRule) {
  struct Case {
    const char* what;
    VECTOR a, b;
    int32_t result;
    bool halfFraction;  // a corner inside a brush: fraction 0.5, normal zero
  };
  const Case cases[] = {
      {"corner A inside the floor", {-10, -8, -10}, {10, 10, 10}, 1, true},
      {"corner B inside the floor", {-10, 10, -10}, {10, -8, 10}, 1, true},
      {"diagonal crosses the wall", {0, 50, 0}, {200, 60, 10}, 1, false},
      {"only corner (Bx, Ay, Az) is inside the floor", {300, -5, 0}, {200, 10, 0}, 1, true},
      {"only the ray to (Bx, Ay, Az) meets the wall", {100, 200, 0}, {150, 400, 0}, 1, false},
      {"free box", {-40, 5, -40}, {-20, 30, -20}, 0, false},
  };
  for (const Case& c : cases) {
    Q3BSP_TRACE t{};
    t.normal = {9, 9, 9};
    EXPECT_EQ(GetQ3BSP_CollisionBox(&c.a, &c.b, &t), c.result) << c.what;
    if (c.halfFraction) {
      EXPECT_EQ(t.fraction, 0.5f) << c.what;
      EXPECT_EQ(t.normal.x, 0.0f) << c.what;
    } else if (c.result == 1) {
      EXPECT_LT(t.fraction, 1.0f) << c.what;
    }
  }
}

TEST_F(LevelCollision, PointTests) {
  struct Case {
    VECTOR p;
    float radius;
    uint8_t inside, within;
  };
  const Case cases[] = {
      {{0, -8, 0}, 0, 1, 1},     // in the floor
      {{0, 4, 0}, 5, 0, 1},      // above the floor, within 5 of its top
      {{0, 4, 0}, 3, 0, 0},      //   but not within 3
      {{-75, 25, 75}, 0, 1, 1},  // inside the (non-solid) water brush: the point tests take every brush
      {{136, 100, 0}, 0, 1, 1},  // in the wall
      {{0, 100, 0}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetQ3BSP_SimpleCollision(&c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(GetQ3BSP_Collision3(&c.p, c.radius, nullptr), c.within) << c.p.x << "," << c.p.y;
  }
}

TEST_F(LevelCollision, SphereAgainstPolygonFaces) {
  const VECTOR touching{0, 5, 0}, above{0, 50, 0}, nearWall{120, 100, 0};
  EXPECT_EQ(GetQ3BSP_Collision(&touching, 10), 1);
  EXPECT_EQ(GetQ3BSP_Collision(&above, 10), 0);
  EXPECT_EQ(GetQ3BSP_Collision(&nearWall, 10), 1);
  EXPECT_EQ(GetQ3BSP_Collision(&nearWall, 7.5f), 0);
}

TEST(LevelCollisionEmpty, QueriesWithoutALevelFindNothing) {
  GetQ3BSP_Free();
  const VECTOR a{0, 0, 0}, b{10, 0, 0};
  Q3BSP_TRACE t{};
  EXPECT_EQ(GetQ3BSP_CollisionSphere(&a, &b, 4, &t), 0);
  EXPECT_EQ(t.end.x, 10.0f);
  EXPECT_EQ(GetQ3BSP_CollisionBox(&a, &b, &t), 0);
  EXPECT_EQ(GetQ3BSP_Collision3(&a, 1, nullptr), 0);
}

}  // namespace

namespace {

// A floor whose top is also a node's plane: the tree must still hand the floor brush to a
// sphere that ends exactly at touching distance, or the next trace starts "inside" and falls.
TEST(LevelCollisionFloorPlane, SphereComingToRestOnTheSplitPlaneStaysOnIt) {
  q3test::BspFile file = q3test::SampleRoom();
  file.planes[0] = {{0, 0, 1}, 0};  // the root now splits at the floor's top (file z = 0)
  file.leaves[1].firstLeafBrush = 0;
  file.leaves[1].leafBrushCount = 0;  // the air above holds no brush
  file.leaves[0].firstLeafBrush = 0;
  file.leaves[0].leafBrushCount = 1;  // the floor below
  q3test::TempLevelFile tmp(file.Build());
  ASSERT_TRUE(q3test::LoadThroughExport(tmp.path()));

  const VECTOR from{0, 20, 0}, to{0, 16, 0};
  Q3BSP_TRACE t{};
  EXPECT_EQ(GetQ3BSP_CollisionSphere(&from, &to, 16, &t), 1);
  EXPECT_GT(t.end.y, 16.0f);

  VECTOR position{0, 20, 0};
  for (int frame = 0; frame < 10; ++frame) {
    const VECTOR move{3, -4, 0};
    GetQ3BSP_CollisionSphereSlide(&position, &move, 16, &t, nullptr);
    position = t.finalPosition;
    ASSERT_GT(position.y, 16.0f) << "frame " << frame;
  }
  EXPECT_NEAR(position.x, 30, 0.05);
  GetQ3BSP_Free();
}

}  // namespace
