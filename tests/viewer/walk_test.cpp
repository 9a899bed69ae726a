// Walking through real levels with GetQ3BSP_CollisionSphereSlide: a scripted walk through three
// maps must never put the body inside a solid brush, never carry its centre through one, and
// never leave the level's box; gravity brings a jump back to the floor.
#include <gtest/gtest.h>

#include <cmath>

#include "camera_path.h"
#include "test_support.h"

namespace viewer {
namespace {

struct WalkReport {
  int ticks = 0;
  float path = 0;  // horizontal distance walked
  float lowest = 1e9f, highest = -1e9f;
};

// Walks seconds of the exploring walk from the level's first start and checks every tick.
WalkReport ExploreAndCheck(const std::string& map, float seconds) {
  const ZarnApi& api = *testing::Api();
  Scene scene(api, *testing::InstalledGame());
  std::string error;
  SceneOptions options;
  options.map = map;
  options.player.clear();
  options.md2.clear();
  WalkReport report;
  if (!scene.Open(options, &error)) {
    ADD_FAILURE() << error;
    return report;
  }
  const BBOX box = scene.level().bounds();
  ExploreWalk walk(scene.start().yaw);
  const float dt = 1.0f / 60;
  for (; report.ticks < static_cast<int>(seconds / dt); ++report.ticks) {
    const VECTOR before = scene.walker().centre();
    walk.Step(scene, dt);
    const VECTOR after = scene.walker().centre();
    // Solid brushes only: a zero-length trace starts outside every solid brush it does not touch.
    Q3BSP_TRACE inside{};
    api.GetQ3BSP_CollisionSphere(&after, &after, Walker::kRadius - 1, &inside);
    Q3BSP_TRACE crossing{};
    api.GetQ3BSP_CollisionLine(&before, &after, &crossing);
    const bool inBox = after.x >= box.minx && after.x <= box.maxx && after.y >= box.miny && after.y <= box.maxy &&
                       after.z >= box.minz && after.z <= box.maxz;
    if (!inside.startsOut || crossing.fraction < 1 || !inBox) {
      ADD_FAILURE() << map << " tick " << report.ticks << ": (" << before.x << ", " << before.y << ", " << before.z
                    << ") to (" << after.x << ", " << after.y << ", " << after.z << ")"
                    << (inside.startsOut ? "" : " inside a brush") << (crossing.fraction < 1 ? " through a brush" : "")
                    << (inBox ? "" : " outside the level");
      return report;
    }
    report.path += std::hypot(after.x - before.x, after.z - before.z);
    report.lowest = std::min(report.lowest, after.y);
    report.highest = std::max(report.highest, after.y);
  }
  return report;
}

TEST(Walk, ScriptedPathStaysInsideTheLevelOnThreeMaps) {
  ZARN_REQUIRE_GAME();
  for (const char* map : {"oa_dm1", "oasago2", "ps9ctf"}) {
    const WalkReport r = ExploreAndCheck(map, 30);
    // The walk really went places: several hundred units, up and down stairs or ledges.
    EXPECT_GT(r.path, 1500) << map;
    EXPECT_GT(r.highest - r.lowest, Walker::kStepHeight) << map;
  }
}

TEST(Walk, AJumpComesBackToTheFloor) {
  ZARN_REQUIRE_GAME();
  Scene scene(*testing::Api(), *testing::InstalledGame());
  std::string error;
  SceneOptions options;
  options.player.clear();
  options.md2.clear();
  ASSERT_TRUE(scene.Open(options, &error)) << error;
  Walker& walker = scene.walker();
  ASSERT_TRUE(walker.onGround());
  const float floor = walker.centre().y;
  WalkInput jump;
  jump.jump = true;
  walker.Step(jump, 0, 1.0f / 60);
  EXPECT_FALSE(walker.onGround());
  float top = floor;
  for (int i = 0; i < 90; ++i) {
    walker.Step(WalkInput{}, 0, 1.0f / 60);
    top = std::max(top, walker.centre().y);
  }
  // v^2 / 2g of the jump, less a tick's worth.
  EXPECT_NEAR(top - floor, Walker::kJumpSpeed * Walker::kJumpSpeed / (2 * Walker::kGravity), 6);
  EXPECT_TRUE(walker.onGround());
  EXPECT_NEAR(walker.centre().y, floor, 0.5f);
}

}  // namespace
}  // namespace viewer
