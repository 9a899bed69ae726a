// Swept unit sphere (ellipsoid space) against triangles: face and edge contacts, the inclusive
// travel bound, stuck, nearest versus first hit, and the reach cull that must never change an
// answer.
#include "collision/swept.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "ZarnMathLIB.h"
#include "support/vector_expect.h"
#include "fixture_mesh.h"

namespace zarn {
namespace {

using testing::AsVertex2;
using testing::Facing;

using zarn_test::ExpectVecNear;

// A triangle in the plane z = zPlane facing the sphere that comes from z = 0, with its leftmost
// corner at x = cornerX (the face spreads towards +x).
Triangle Wall(float zPlane, float cornerX) {
  return Facing({cornerX, 0, zPlane}, {cornerX + 50, -50, zPlane}, {cornerX + 50, 50, zPlane},
                {0, 0, -1});
}

COLLISION_STATE Moving(VECTOR velocity) {
  COLLISION_STATE s{};
  s.velocity = velocity;
  s.radii = {1, 1, 1};
  return s;
}

struct Sweep {
  COLLISION_STATE state;
  void On(const std::vector<Triangle>& tris, int stopAtFirst) {
    std::vector<ZARN_VERTEX2> v = AsVertex2(tris);
    CheckCollision(nullptr, &state, v.data(), static_cast<int>(v.size()), stopAtFirst);
  }
};

TEST(SweptSphere, FaceAndEdgeContacts) {
  struct Case {
    float cornerX, travel;
    int hit;
    double distance;
    VECTOR polygonPoint;
    const char* what;
  } cases[] = {
      {-25, 20, 1, 9.0, {0, 0, 10}, "straight at the face"},
      {-25, 9, 1, 9.0, {0, 0, 10}, "move exactly as long as the contact distance"},
      {-25, 8.9f, 0, 0, {}, "move too short"},
      {0.5f, 20, 1, 10.0 - std::sqrt(0.75), {0.5f, 0, 10}, "past a corner: the edge point"},
      {1.5f, 20, 0, 0, {}, "the corner is out of the sphere's path"},
  };
  for (const Case& c : cases) {
    Sweep r{Moving({0, 0, c.travel})};
    r.On({Wall(10, c.cornerX)}, 0);
    EXPECT_EQ(r.state.hitFound, c.hit) << c.what;
    EXPECT_EQ(r.state.stuck, 0) << c.what;
    if (!c.hit) continue;
    EXPECT_NEAR(r.state.hitDistance, c.distance, 1e-5) << c.what;
    ExpectVecNear(r.state.hitPolygonPoint, c.polygonPoint, 1e-5f);
    // hitPoint is the point of the sphere, at its start, that meets the triangle.
    const VECTOR p = r.state.hitPoint;
    EXPECT_NEAR(std::sqrt(Dot(p, p)), 1.0, 1e-5)
        << c.what;
  }
}

TEST(SweptSphere, ContactAtDistanceZeroIsNotAHitButIsStuck) {
  Sweep r{Moving({0, 0, 5})};
  r.On({Wall(1, -25)}, 0);  // the sphere already rests on the plane
  EXPECT_EQ(r.state.hitFound, 0);
  EXPECT_EQ(r.state.stuck, 1);
}

TEST(SweptSphere, OverlappingEdgeSetsStuckWithoutAHit) {
  // The plane z = 0.5 cuts the unit sphere; the triangle's corner (0.5, 0, 0.5) lies inside it.
  for (VECTOR velocity : {VECTOR{0, 0, -5}, VECTOR{0, 0, 0}}) {
    Sweep r{Moving(velocity)};
    r.On({Wall(0.5f, 0.5f)}, 0);
    EXPECT_EQ(r.state.hitFound, 0);
    EXPECT_EQ(r.state.stuck, 1);
  }
  Sweep far{Moving({0, 0, -5})};
  far.On({Wall(0.5f, 1.5f)}, 0);
  EXPECT_EQ(far.state.stuck, 0);
}

TEST(SweptSphere, NearestHitUnlessStoppingAtTheFirst) {
  const std::vector<Triangle> tris = {Wall(10, -25), Wall(5, -25)};  // farther one first
  struct Case {
    int stopAtFirst;
    double distance;
  } cases[] = {{0, 4.0}, {1, 9.0}};
  for (const Case& c : cases) {
    Sweep r{Moving({0, 0, 20})};
    r.On(tris, c.stopAtFirst);
    EXPECT_EQ(r.state.hitFound, 1);
    EXPECT_NEAR(r.state.hitDistance, c.distance, 1e-5);
  }
  // A hit already in the state is replaced only by a nearer one.
  Sweep kept{Moving({0, 0, 20})};
  kept.state.hitFound = 1;
  kept.state.hitDistance = 3.0;
  kept.On(tris, 0);
  EXPECT_EQ(kept.state.hitDistance, 3.0);
}

TEST(SweptSphere, CallerStateIsLeftAloneWithoutTriangles) {
  Sweep r{Moving({0, 0, 20})};
  r.state.stuck = 0;
  r.state.hitDistance = 42.0;
  const COLLISION_STATE before = r.state;
  CheckCollision(nullptr, &r.state, nullptr, 0, 0);
  r.On({{{1, 1, 1}, {1, 1, 1}, {5, 5, 5}}}, 0);  // a zero edge
  r.On({{{0, 0, 2}, {1, 0, 2}, {2, 0, 2}}}, 0);  // collinear
  EXPECT_EQ(std::memcmp(&r.state, &before, sizeof before), 0);
}

TEST(SweptEllipsoid, WorldSpaceForms) {
  // Radii 2: the wall at z = 10 is at z = 5 in ellipsoid space, so the contact lies 4 away there.
  std::vector<ZARN_VERTEX2> v = AsVertex2({Wall(10, -25)});
  const int n = static_cast<int>(v.size());
  struct Case {
    float velocityZ;
    int stop, with;
  } cases[] = {
      // The stop test compares the ellipsoid-space distance (4) with the world-space move.
      {5.0f, 1, 0},   // world move 5 >= 4; ellipsoid-space move 2.5 < 4
      {3.9f, 0, 0},
      {9.0f, 1, 1},   // ellipsoid-space move 4.5 >= 4
      {-9.0f, 0, 0},  // moving away
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckForCollisionVERTEX2_EllipsoidStop({0, 0, 0}, {2, 2, 2}, {0, 0, c.velocityZ}, v.data(), n),
              c.stop)
        << c.velocityZ;
    VECTOR p{0, 0, 0}, radii{2, 2, 2}, vel{0, 0, c.velocityZ};
    EXPECT_EQ(CollisionWith_VERTEX2(&p, &radii, &vel, v.data(), n), c.with) << c.velocityZ;
  }
  EXPECT_EQ(CheckForCollisionVERTEX2_EllipsoidStop({0, 0, 0}, {2, 2, 2}, {0, 0, 9}, v.data(), 0), 0);
}

// The reach cull passes over triangles whose box or plane lies beyond travel + 1 from the start.
// Over many random configurations, near and far, large and small, it must never drop a hit or a
// stuck contact.
TEST(SweptSphere, ReachCullNeverChangesAnAnswer) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  int hits = 0, stucks = 0, culled = 0;
  for (int i = 0; i < 200000; ++i) {
    const float spread = (i % 3 == 0) ? 40.0f : (i % 3 == 1 ? 4.0f : 400.0f);
    const VECTOR start{unit(rng) * 30, unit(rng) * 30, unit(rng) * 30};
    const VECTOR radii{1.0f + std::fabs(unit(rng)) * 2, 0.5f + std::fabs(unit(rng)),
                       1.0f + std::fabs(unit(rng))};
    VECTOR dir{unit(rng), unit(rng), unit(rng)};
    const float len = std::sqrt(Dot(dir, dir));
    if (len < 1e-3f) continue;
    dir = dir * (1.0f / len);
    const double travel = std::fabs(unit(rng)) * 8.0;
    const VECTOR worldStart{start.x * radii.x, start.y * radii.y, start.z * radii.z};
    auto corner = [&] {
      return VECTOR{worldStart.x + unit(rng) * spread * radii.x, worldStart.y + unit(rng) * spread * radii.y,
                    worldStart.z + unit(rng) * spread * radii.z};
    };
    const Triangle t{corner(), corner(), corner()};
    const swept::Move move{start, dir, radii, travel, {1 / radii.x, 1 / radii.y, 1 / radii.z}};
    swept::Contact full, culledContact;
    const bool tested = swept::SweptTriangleTest(t, move, false, &full);
    const bool kept = swept::SweptTriangleTest(t, move, true, &culledContact);
    if (!tested) {
      EXPECT_FALSE(kept);
      continue;
    }
    const bool hit = swept::IsHit(full, travel);
    const bool stuck = swept::PointInSphereTest(full.polygonPoint, start, 1.0f);
    hits += hit;
    stucks += stuck;
    if (!kept) {
      ++culled;
      ASSERT_FALSE(hit) << "case " << i;
      ASSERT_FALSE(stuck) << "case " << i;
    } else {
      EXPECT_EQ(culledContact.distance, full.distance);
    }
  }
  // The sample must exercise all three outcomes to mean anything.
  EXPECT_GT(hits, 1000);
  EXPECT_GT(stucks, 1000);
  EXPECT_GT(culled, 10000);
}

}  // namespace
}  // namespace zarn
