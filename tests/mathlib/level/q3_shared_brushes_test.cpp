// Traces through a level whose leaves all list the same long brush list: the tree walk answers
// as a clip of every brush does, and costs about as much, not once per leaf crossed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "level/q3_level.h"
#include "level/q3_level_load.h"
#include "level/q3_trace.h"
#include "shared_brush_level.h"

namespace {

Q3BSP_TRACE BruteForce(const zarn::q3::Level& level, VECTOR a, VECTOR b, float offset) {
  Q3BSP_TRACE t{};
  t.fraction = 1;
  t.startsOut = 1;
  for (size_t i = 0; i < level.brushes.size(); ++i) {
    if (level.brushBlocksTraces[i]) zarn::q3::ClipToBrush(level, level.brushes[i], t, a, b, offset);
  }
  return t;
}

zarn::q3::Level Parse(const q3test::BspFile& file) {
  const std::vector<uint8_t> bytes = file.Build();
  zarn::q3::Level level;
  EXPECT_TRUE(zarn::q3::ParseLevel(bytes, zarn::q3::LoadKind::kRender, level));
  return level;
}

struct Segment {
  VECTOR a, b;
  float offset;
};

// Along the axis (through every leaf), beside it, and across the boxes above it; rays and spheres.
std::vector<Segment> Segments() {
  const float w = q3test::kSharedLevelHalfWidth - 1;
  std::vector<Segment> s;
  for (float offset : {0.0f, 16.0f}) {
    s.push_back({{-w, 0, 0}, {w, 0, 0}, offset});
    s.push_back({{w, 0, 3}, {-w, 0, -3}, offset});
    s.push_back({{-w, 50, 20}, {w, 60, -20}, offset});
    s.push_back({{-w, 0, -200}, {w, 200, 200}, offset});  // engine z = -file y: rises through the boxes
    s.push_back({{-300, 0, -108}, {300, 0, -108}, offset});
  }
  return s;
}

TEST(SharedBrushLists, TreeWalkAnswersAsEveryBrushClipped) {
  for (int32_t blockerEvery : {0, 7}) {
    const zarn::q3::Level level = Parse(q3test::SharedBrushListLevel(16, 128, blockerEvery));
    ASSERT_EQ(level.leaves.size(), 16u);
    int hits = 0;
    for (const Segment& s : Segments()) {
      Q3BSP_TRACE tree{};
      zarn::q3::Trace(level, tree, s.a, s.b, s.offset);
      const Q3BSP_TRACE brute = BruteForce(level, s.a, s.b, s.offset);
      EXPECT_EQ(tree.fraction, brute.fraction) << blockerEvery << " " << s.a.x << " " << s.offset;
      EXPECT_EQ(tree.startsOut, brute.startsOut);
      EXPECT_EQ(tree.allSolid, brute.allSolid);
      if (brute.fraction < 1) {
        ++hits;
        EXPECT_EQ(tree.normal.x, brute.normal.x);
        EXPECT_EQ(tree.normal.y, brute.normal.y);
        EXPECT_EQ(tree.normal.z, brute.normal.z);
      }
    }
    EXPECT_GT(hits, blockerEvery > 0 ? 4 : 1);
  }
}

// The same traces timed against clipping every brush directly (the faster of five rounds each,
// interleaved). A walk that clips a brush in every leaf that
// lists it does the direct work once per leaf crossed: 8 times here (8.3 times the instructions;
// passing over brushes already clipped, 1.9 times).
TEST(SharedBrushLists, TraceCostsAboutOneClipOfEveryBrush) {
  const zarn::q3::Level level = Parse(q3test::SharedBrushListLevel(8, 512));
  const std::vector<Segment> segments = Segments();
  // The thread's own processor time: other programs on a busy machine do not count.
  auto now = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
  };
  auto time = [&](auto&& trace) {
    const double start = now();
    for (int r = 0; r < 20; ++r) {
      for (const Segment& s : segments) trace(s);
    }
    return now() - start;
  };
  float sink = 0;
  double tree = 1e9, brute = 1e9;
  for (int round = 0; round < 5; ++round) {
    tree = std::min(tree, time([&](const Segment& s) {
      Q3BSP_TRACE t{};
      zarn::q3::Trace(level, t, s.a, s.b, s.offset);
      sink += t.fraction;
    }));
    brute = std::min(brute, time([&](const Segment& s) { sink += BruteForce(level, s.a, s.b, s.offset).fraction; }));
  }
  std::printf("tree walk %.3f ms, every brush %.3f ms (%.2fx)%s\n", tree * 1e3, brute * 1e3, tree / brute,
              sink < 0 ? "" : "");
  EXPECT_LT(tree, 3 * brute);
}

}  // namespace
