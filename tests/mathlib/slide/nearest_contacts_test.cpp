// The contact search on its own: the four contact kinds, the grouping of near-equal contacts,
// the exclusion list.
#include <gtest/gtest.h>

#include <vector>

#include "slide/ellipsoid_slide.h"
#include "mathlib/slide/slide_fixture.h"

namespace {

using zarn::slide::Contact;
using zarn::slide::ScaledPolygon;
using zarn::testing::Facing;

// One floor triangle (y = 0, facing up) with an edge along the z axis at x = 0 and a corner at
// (10, 0, 0).
std::vector<ScaledPolygon> FloorTriangle() {
  const zarn::Triangle t = Facing({0, 0, -10}, {0, 0, 10}, {10, 0, 0}, {0, 1, 0});
  return {zarn::slide::ScalePolygon(t, {1, 1, 1})};
}

struct KindCase {
  const char* name;
  VECTOR start, velocity;
  zarn::slide::ContactKind kind;
  float distance;
};

TEST(NearestContacts, KindAndDistanceOfEachContact) {
  // Off the edge or corner by 0.5 and 3 above: the sphere meets the point after 3 - sqrt(0.75).
  const float offEdge = 3.0f - 0.8660254f;
  const KindCase cases[] = {
      {"face", {3, 3, 0}, {0, -5, 0}, zarn::slide::kFace, 2.0f},
      {"edge", {-0.5f, 3, 0}, {0, -5, 0}, zarn::slide::kEdge, offEdge},
      {"corner", {10.5f, 3, 0}, {0, -5, 0}, zarn::slide::kCorner, offEdge},
      {"embedded", {3, 0.5f, 0}, {0, -5, 0}, zarn::slide::kEmbedded, -0.5f},
      {"embedded at the edge", {-0.3f, 0.4f, 0}, {0, -5, 0}, zarn::slide::kEmbedded, -0.5f},
  };
  auto polygons = FloorTriangle();
  std::vector<Contact> contacts;
  for (const KindCase& c : cases) {
    zarn::slide::FindNearestContacts(polygons, c.start, c.velocity, {}, &contacts);
    ASSERT_EQ(contacts.size(), 1u) << c.name;
    EXPECT_EQ(contacts[0].kind, c.kind) << c.name;
    EXPECT_NEAR(contacts[0].distance, c.distance, 1e-4) << c.name;
    EXPECT_NEAR(zarn::Dot(contacts[0].normal, contacts[0].normal), 1.0f, 1e-5) << c.name;
  }
}

TEST(NearestContacts, MissesAndRejections) {
  auto polygons = FloorTriangle();
  std::vector<Contact> contacts;
  struct Miss {
    const char* name;
    VECTOR start, velocity;
  } misses[] = {
      {"too short", {3, 3, 0}, {0, -1.9f, 0}},
      {"moving away", {3, 3, 0}, {0, 5, 0}},
      {"parallel", {3, 0.5f, 0}, {5, 0, 0}},
      {"passing beside the edge", {-1.5f, 3, 0}, {0, -5, 0}},
      {"from behind", {3, -3, 0}, {0, 5, 0}},
      {"not moving", {3, 3, 0}, {0, 0, 0}},
  };
  for (const Miss& m : misses) {
    zarn::slide::FindNearestContacts(polygons, m.start, m.velocity, {}, &contacts);
    EXPECT_TRUE(contacts.empty()) << m.name;
  }
}

TEST(NearestContacts, GroupsNearestAndDropsParallelDuplicates) {
  zarn::testing::Mesh mesh;
  mesh.Floor(0).Floor(0).Floor(-0.03f).Floor(-1);  // two copies, one 0.03 below, one far below
  std::vector<ScaledPolygon> polygons;
  zarn::slide::ScalePolygons(zarn::Vertex2Triangles(mesh.Vertex2()), {1, 1, 1}, {0, 0, 0}, {0, 0, 0},
                              &polygons);
  std::vector<Contact> contacts;
  zarn::slide::FindNearestContacts(polygons, {3, 3, 3}, {0, -5, 0}, {}, &contacts);
  ASSERT_EQ(contacts.size(), 1u);  // one plane, however many copies and near-copies
  EXPECT_NEAR(contacts[0].distance, 2.0f, 1e-5);

  // Two different planes at the same distance are both kept: a wall and the floor.
  mesh = zarn::testing::Mesh().Floor(0).WallX(5, -1);
  zarn::slide::ScalePolygons(zarn::Vertex2Triangles(mesh.Vertex2()), {1, 1, 1}, {0, 0, 0}, {0, 0, 0},
                              &polygons);
  zarn::slide::FindNearestContacts(polygons, {2, 3, 0}, {4, -4, 0}, {}, &contacts);
  EXPECT_EQ(contacts.size(), 2u);
  // A nearer contact replaces the group: start closer to the wall.
  zarn::slide::FindNearestContacts(polygons, {3, 3, 0}, {4, -4, 0}, {}, &contacts);
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0].normal.x, -1.0f);
}

TEST(NearestContacts, ExcludedPolygonsAreSkipped) {
  auto polygons = FloorTriangle();
  std::vector<Contact> contacts;
  const std::uint32_t excluded[] = {0};
  zarn::slide::FindNearestContacts(polygons, {3, 3, 0}, {0, -5, 0}, excluded, &contacts);
  EXPECT_TRUE(contacts.empty());
}

TEST(NearestContacts, ZeroAreaTrianglesAreNeverTouched) {
  const zarn::Triangle line{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
  std::vector<ScaledPolygon> polygons = {zarn::slide::ScalePolygon(line, {1, 1, 1})};
  std::vector<Contact> contacts;
  zarn::slide::FindNearestContacts(polygons, {3, 0.5f, 0}, {0, -5, 0}, {}, &contacts);
  EXPECT_TRUE(contacts.empty());
  EXPECT_EQ(polygons[0].state, ScaledPolygon::kNoPlane);
}

}  // namespace
