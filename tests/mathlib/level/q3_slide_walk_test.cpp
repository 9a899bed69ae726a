// Long walks through real OpenArena levels, driven as a game drives a player: a sphere of radius
// 16 moved with GetQ3BSP_CollisionSphereSlide every frame by 8 to 48 units and some fall, each
// frame starting where the last ended. After every frame the sphere must be clear of every solid
// brush of the world, measured exactly from the file's own brushes (not by the library's trace).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "ZarnMathLIB.h"
#include "level/q3_level.h"
#include "level_test_support.h"
#include "world_brushes.h"

namespace {

namespace fs = std::filesystem;

constexpr float kRadius = 16;
constexpr int kFrames = 20000;
constexpr int kFramesPerSpawn = 250;  // then the walk goes on from the next spawn point

struct WalkFigures {
  int frames = 0;
  int sinks = 0;
  double deepest = 0;
  int spawns = 0;
};

// The places a walk may start: entity origins whose sphere is well clear of every solid and
// whose leaf is open air.
std::vector<VECTOR> Spawns(const zarn::q3::Level& level, const q3test::WorldSolids& solids,
                           const std::vector<VECTOR>& origins) {
  std::vector<VECTOR> clear;
  for (const VECTOR& p : zarn::test::OpenPlaces(level, origins)) {
    if (solids.Overlap(p, kRadius) < -1) clear.push_back(p);
  }
  return clear;
}

// A walker that keeps its heading for a while, turns at random and when it is stopped, falls a
// little every frame and sometimes jumps. A frame that ends sunk is counted and the walker goes
// on from that frame's start, so every frame starts clear.
WalkFigures Walk(const zarn::q3::Level& level, const q3test::WorldSolids& solids, const std::vector<VECTOR>& spawns,
                 uint32_t seed) {
  WalkFigures w;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0, 1), angle(0, 6.2831853f), speed(8, 48), fall(2, 12), jump(10, 30);
  VECTOR position{};
  float heading = angle(rng);
  bool turn = false;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (frame % kFramesPerSpawn == 0) {
      position = spawns[static_cast<size_t>(w.spawns++) % spawns.size()];
    }
    if (turn || unit(rng) < 0.04f) heading = angle(rng);
    const float s = speed(rng);
    const float dy = unit(rng) < 0.05f ? jump(rng) : -fall(rng);
    const VECTOR move{s * std::cos(heading), dy, s * std::sin(heading)};
    Q3BSP_TRACE t{};
    GetQ3BSP_CollisionSphereSlide(&position, &move, kRadius, &t, nullptr);
    const VECTOR end = t.finalPosition;
    ++w.frames;
    size_t brush = 0;
    const double overlap = solids.Overlap(end, kRadius, &brush);
    // The slide stops 1/32 short of every plane, so any overlap at all is a sink.
    if (overlap > 0) {
      ++w.sinks;
      w.deepest = std::max(w.deepest, overlap);
      std::printf("  frame %d: (%.3f, %.3f, %.3f) + (%.3f, %.3f, %.3f) ends %.3f into brush %zu\n", frame,
                  position.x, position.y, position.z, move.x, move.y, move.z, overlap, brush);
      turn = true;
      continue;
    }
    const float moved = std::hypot(end.x - position.x, end.z - position.z);
    turn = moved < 1;
    position = end;
    // A walker that found a way out of the level (a pit into the void) starts again.
    if (zarn::test::OpenPlaces(level, std::vector<VECTOR>{position}).empty()) {
      position = spawns[static_cast<size_t>(w.spawns++) % spawns.size()];
    }
  }
  return w;
}

class SlideWalk : public ::testing::TestWithParam<const char*> {
 protected:
  void TearDown() override { GetQ3BSP_Free(); }
};

TEST_P(SlideWalk, WalkerNeverEndsAFrameInsideASolidBrush) {
  const fs::path map = zarn::test::OpenArenaDir() / "maps" / GetParam();
  if (!fs::exists(map)) GTEST_SKIP() << map << " is not installed (openarena-data holds it)";
  const std::vector<VECTOR> origins = q3test::LoadWithOrigins(map);
  const zarn::q3::Level& level = zarn::q3::TheLevelContext().level;
  const q3test::WorldSolids solids(map);
  ASSERT_GT(solids.size(), 100u);
  const std::vector<VECTOR> spawns = Spawns(level, solids, origins);
  ASSERT_GT(spawns.size(), 4u);
  const WalkFigures w = Walk(level, solids, spawns, 20261214);
  std::printf("%s: %d frames from %d spawn points, %d sunk (deepest %.2f)\n", GetParam(), w.frames, w.spawns,
              w.sinks, w.deepest);
  EXPECT_EQ(w.sinks, 0);
}

// Frames that walks once ended sunk in, one for each way in, with the hit normal the working
// trace carried in from the frame before (it steers the slide when a trace meets nothing).
TEST(SlideFrames, FramesThatOnceSankNoLongerSink) {
  struct Frame {
    const char* map;
    const char* how;
    VECTOR start, move, lastNormal;
  };
  const Frame frames[] = {
      {"ctf_compromise.bsp", "three stops in a corner, the last slide untraced (sank 35.6)",
       {-1901.679f, -0.696f, 336.007f}, {-38.783f, -6.917f, -15.891f}, {0, 0, 0}},
      {"ctf_gate1.bsp", "a short move into a slope from within the epsilon (ended 0.008 inside)",
       {6.98250675f, -47.9764557f, -42.9777641f}, {-31.5630684f, -4.15073681f, -12.7510147f},
       {0, -0.03747366f, 0.999297619f}},
      {"ctf_gate1.bsp", "a start 0.008 inside the slope counted as inside (sank 4.6)",
       {-24.5805626f, -47.9764557f, -42.9956703f}, {-34.7872696f, -2.20813227f, -14.053545f}, {0, 1, 0}},
      {"ctf_gate1.bsp", "a start beyond an edge counted as inside (sank 26.7)",
       {-625.518616f, -47.9685783f, 434.200134f}, {-25.2210236f, -8.83688927f, 40.3322983f}, {0, 1, 0}},
  };
  std::string loaded;
  std::unique_ptr<q3test::WorldSolids> solids;
  for (const Frame& f : frames) {
    const fs::path map = zarn::test::OpenArenaDir() / "maps" / f.map;
    if (!fs::exists(map)) continue;
    if (loaded != f.map) {  // the frames are grouped by map
      loaded = f.map;
      q3test::LoadWithOrigins(map);
      solids = std::make_unique<q3test::WorldSolids>(map);
    }
    zarn::q3::TheLevelContext().workingTrace.normal = f.lastNormal;
    Q3BSP_TRACE t{};
    GetQ3BSP_CollisionSphereSlide(&f.start, &f.move, kRadius, &t, nullptr);
    // The start that a rounded stop left in the skin may stay there, but goes no deeper.
    const double allowed = std::max(solids->Overlap(f.start, kRadius), 0.0);
    EXPECT_LE(solids->Overlap(t.finalPosition, kRadius), allowed) << f.map << ": " << f.how;
  }
  GetQ3BSP_Free();
}

INSTANTIATE_TEST_SUITE_P(Maps, SlideWalk,
                         ::testing::Values("ctf_compromise.bsp", "ctf_gate1.bsp", "ctf_inyard.bsp", "oa_ctf2.bsp",
                                           "oa_bases3.bsp", "oa_dm1.bsp", "oa_dm4.bsp", "ps37ctf.bsp"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
