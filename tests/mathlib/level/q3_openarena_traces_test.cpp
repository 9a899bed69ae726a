// Traces through two OpenArena levels (when installed): the tree walk finds what testing every
// solid brush of the world directly finds, for random rays and spheres from places in the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "ZarnMathLIB.h"
#include "level/q3_level.h"
#include "level/q3_trace.h"
#include "level_test_support.h"
#include "world_brushes.h"

namespace {

namespace fs = std::filesystem;

using q3test::BrushRange;

// The brushes of the world itself (model 0); the other models' brushes (doors, platforms) move
// and are in no leaf.
BrushRange WorldBrushes(const fs::path& map) {
  const auto bytes = zarn::test::ReadFileBytes(map);
  return bytes ? q3test::WorldBrushRange(*bytes) : BrushRange{};
}

// Every solid brush of the world clipped directly: the answer the tree walk must reproduce.
struct BruteForce {
  Q3BSP_TRACE trace{};
  size_t stopper = 0;  // the brush that set the fraction
};

BruteForce BruteForceTrace(const zarn::q3::Level& level, BrushRange world, VECTOR a, VECTOR b, float offset) {
  BruteForce r;
  r.trace.fraction = 1;
  r.trace.startsOut = 1;
  for (size_t i = world.first; i < world.first + world.count; ++i) {
    if (!level.brushBlocksTraces[i]) continue;
    const float before = r.trace.fraction;
    zarn::q3::ClipToBrush(level, level.brushes[i], r.trace, a, b, offset);
    if (r.trace.fraction < before) r.stopper = i;
  }
  const float f = r.trace.fraction;
  r.trace.end = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
  return r;
}

// Distance from p to the box of a brush's axis-aligned sides (compiled brushes carry all six).
float DistanceToBrushBox(const zarn::q3::Level& level, size_t brush, VECTOR p) {
  float lo[3] = {-1e30f, -1e30f, -1e30f}, hi[3] = {1e30f, 1e30f, 1e30f};
  const zarn::q3::Brush& b = level.brushes[brush];
  for (int32_t s = 0; s < b.sideCount; ++s) {
    const Q3BSP_PLANE& pl = level.planes[static_cast<size_t>(level.brushSides[static_cast<size_t>(b.firstSide + s)].plane)];
    for (int axis = 0; axis < 3; ++axis) {
      if (pl.normal[axis] == 1) hi[axis] = pl.distance;
      if (pl.normal[axis] == -1) lo[axis] = -pl.distance;
    }
  }
  const float c[3] = {p.x, p.y, p.z};
  float d2 = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const float out = std::max({lo[axis] - c[axis], c[axis] - hi[axis], 0.0f});
    d2 += out * out;
  }
  return std::sqrt(d2);
}

class OpenArenaTraces : public ::testing::TestWithParam<const char*> {
 protected:
  void TearDown() override { GetQ3BSP_Free(); }
};

// Random rays and spheres from the map's entity origins and a spread of leaf centres (some in
// the open, some inside walls), jittered off the grid so that no start lies exactly on a brush
// face, where the leaf and the brush may disagree.
TEST_P(OpenArenaTraces, TreeWalkMatchesEveryBrushTestedDirectly) {
  constexpr size_t kLeafStride = 37;
  const fs::path map = zarn::test::OpenArenaDir() / "maps" / GetParam();
  if (!fs::exists(map)) GTEST_SKIP() << map << " is not installed (openarena-data holds it)";
  const std::vector<VECTOR> origins = q3test::LoadWithOrigins(map);
  const zarn::q3::Level& level = zarn::q3::TheLevelContext().level;
  const std::vector<VECTOR> starts = zarn::test::CandidatePlaces(level, origins, kLeafStride);
  const BrushRange world = WorldBrushes(map);
  ASSERT_LE(world.first + world.count, level.brushes.size());
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> dir(-1, 1), len(0, 768), radius(1, 40), jitter(-0.37f, 0.37f);
  int hits = 0, startsInside = 0, allSolid = 0, corners = 0;
  for (int i = 0; i < 10000; ++i) {
    const VECTOR s = starts[static_cast<size_t>(i) % starts.size()];
    const VECTOR a{s.x + jitter(rng), s.y + jitter(rng), s.z + jitter(rng)};
    const VECTOR d{dir(rng), dir(rng), dir(rng)};
    const float l = len(rng);
    const VECTOR b{a.x + d.x * l, a.y + d.y * l, a.z + d.z * l};
    const float offset = i % 2 ? radius(rng) : 0.0f;
    Q3BSP_TRACE tree{};
    zarn::q3::Trace(level, tree, a, b, offset);
    const BruteForce brute = BruteForceTrace(level, world, a, b, offset);
    if (offset > 0 && tree.fraction != brute.trace.fraction) {
      // Each side pushed out by the radius also reaches past the brush's edges, beyond the
      // leaves the sphere touches. Only there may the tree stop later: the sphere at the
      // brute-force stop must then be clear of the brush's box.
      ++corners;
      EXPECT_GT(tree.fraction, brute.trace.fraction) << i;
      const VECTOR stop = brute.trace.end;
      EXPECT_GT(DistanceToBrushBox(level, brute.stopper, stop), offset) << "sphere trace " << i;
      continue;
    }
    ASSERT_EQ(tree.fraction, brute.trace.fraction) << "trace " << i << " offset " << offset;
    if (brute.trace.fraction < 1) {
      ++hits;
      EXPECT_EQ(tree.normal.x, brute.trace.normal.x) << i;
      EXPECT_EQ(tree.normal.y, brute.trace.normal.y) << i;
      EXPECT_EQ(tree.normal.z, brute.trace.normal.z) << i;
    }
    if (offset == 0) {
      EXPECT_EQ(tree.startsOut, brute.trace.startsOut) << i;
      EXPECT_EQ(tree.allSolid, brute.trace.allSolid) << i;
    } else {
      // The same reach past the edges: what the tree finds, every brush finds too.
      EXPECT_TRUE(tree.startsOut == 1 || brute.trace.startsOut == 0) << i;
      EXPECT_TRUE(tree.allSolid == 0 || brute.trace.allSolid == 1) << i;
    }
    startsInside += tree.startsOut == 0;
    allSolid += tree.allSolid;
  }
  EXPECT_GT(hits, 500);
  EXPECT_GT(startsInside, 0);
  EXPECT_GT(allSolid, 0);
  std::printf("%s: %d hits, %d starting inside, %d all solid, %d sphere corner cases\n", GetParam(), hits,
              startsInside, allSolid, corners);
}

INSTANTIATE_TEST_SUITE_P(Maps, OpenArenaTraces, ::testing::Values("oa_dm1.bsp", "ctf_compromise.bsp"));

}  // namespace
