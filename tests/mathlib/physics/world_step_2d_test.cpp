// The 2D world step with its broad phase against the plain step that tests every pair in order
// (built here from the single-body and single-pair exports): the same bytes in every body after
// every step, the same pair reports and the same output, on the benchmark scenes and on random
// worlds of every shape, speed and mass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ZarnMathLIB.h"

namespace {

std::vector<std::pair<int32_t, int32_t>> g_pairs;
void ZARN_CALL Record(int32_t i, int32_t j) { g_pairs.emplace_back(i, j); }

// The world step as the library defines it: forces, every pair i < j with a dynamic body in
// order, then integration.
void PlainStep(std::vector<RIGIDBODY2D>& w, VEC2 gravity, float dt) {
  for (RIGIDBODY2D& b : w) {
    VEC2 f{gravity.x * b.mass, gravity.y * b.mass};
    ZarnRigidBody2D2_AddForce(&b, &f);
  }
  const auto n = int32_t(w.size());
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i + 1; j < n; ++j) {
      if (w[size_t(i)].mass < 0.0001f && w[size_t(j)].mass < 0.0001f) continue;
      if (ZarnRigidBody2D2_Collide(&w[size_t(i)], &w[size_t(j)], dt)) Record(i, j);
    }
  }
  for (RIGIDBODY2D& b : w) {
    if (!(b.mass < 0.0001f)) ZarnRigidBody2D2_Update(&b, dt);
  }
}

// Steps the world both ways, the library's first (every step kept), then the plain one
// compared with it step by step.
void ExpectSameSteps(std::vector<RIGIDBODY2D> world, VEC2 gravity, float dt, int steps, const std::string& what) {
  std::vector<RIGIDBODY2D> plain = world;
  std::vector<std::vector<RIGIDBODY2D>> states;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> reports;
  ZarnRigidBody2DPairProc report = &Record;
  testing::internal::CaptureStdout();
  for (int s = 0; s < steps; ++s) {
    g_pairs.clear();
    ZarnRigidBody2D2_DoPhysicsEx(world.data(), int32_t(world.size()), &gravity, dt, &report);
    states.push_back(world);
    reports.push_back(g_pairs);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  int s = 0;
  for (; s < steps; ++s) {
    g_pairs.clear();
    PlainStep(plain, gravity, dt);
    if (g_pairs != reports[size_t(s)] ||
        std::memcmp(plain.data(), states[size_t(s)].data(), plain.size() * sizeof(RIGIDBODY2D)) != 0)
      break;
  }
  const std::string plainOut = testing::internal::GetCapturedStdout();
  ASSERT_EQ(s, steps) << what << ": the first step that differs";
  EXPECT_EQ(out, plainOut) << what;
}

RIGIDBODY2D Box(float w, float h, float density, VEC2 at, float angle = 0.0f) {
  RIGIDBODY2D b{};
  ZarnRigidBody2D2_InitBox(&b, w, h, density, &at);
  ZarnRigidBody2D2_Orientation(&b, angle);
  ZarnRigidBody2D2_Update(&b, 0.0f);
  return b;
}

// The benchmark's scenes: a static floor and columns x rows unit boxes dropped in a grid.
std::vector<RIGIDBODY2D> BoxGrid(int columns, int rows, int copies = 1) {
  std::vector<RIGIDBODY2D> w;
  for (int copy = 0; copy < copies; ++copy) {  // each on its own floor, a floor's length apart
    const float dx = float(copy - copies / 2) * columns * 3.0f;
    w.push_back(Box(columns * 3.0f, 1, 0, {dx, 0}));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) w.push_back(Box(1, 1, 1, {dx + (c - columns / 2) * 1.5f, 2.0f + r * 1.5f}));
  }
  return w;
}

class WorldStep2D : public testing::Test {
 protected:
  void SetUp() override { ZarnRigidBody2D2_SetParam(0.2f, 0.3f, 0.4f, 0.5f); }
  void TearDown() override { ZarnRigidBody2D2_SetParam(0.2f, 0.3f, 0.4f, 0.5f); }
};

TEST_F(WorldStep2D, BenchmarkScenesStepAsEveryPairTestedInOrder) {
  ExpectSameSteps(BoxGrid(20, 10), {0, -10}, 1.0f / 60, 300, "200 boxes");
  ExpectSameSteps(BoxGrid(40, 25), {0, -10}, 1.0f / 60, 45, "1000 boxes");
  ExpectSameSteps(BoxGrid(20, 10, 5), {0, -10}, 1.0f / 60, 45, "five floors of 200 boxes");
}

TEST_F(WorldStep2D, RandomWorldsStepAsEveryPairTestedInOrder) {
  std::mt19937 rng(99);
  auto U = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 100001) / 100000.0f; };
  for (int scene = 0; scene < 120; ++scene) {
    std::vector<RIGIDBODY2D> w;
    const int n = 2 + int(rng() % 50);
    for (int k = 0; k < n; ++k) {
      RIGIDBODY2D b{};
      VEC2 p{U(-15, 15), U(-5, 25)};
      const float density = rng() % 6 == 0 ? 0.0f : U(0.1f, 3);
      switch (rng() % 8) {
        case 0:
        case 1:
        case 2:
          b = Box(U(0.2f, 4), U(0.2f, 3), density, p, U(-3, 3));
          break;
        case 3:
        case 4:
          ZarnRigidBody2D2_InitSphere(&b, U(0.2f, 2), U(0.2f, 2), density, &p, 3 + int(rng() % 28));
          break;
        case 5:
          ZarnRigidBody2D2_InitSphere(&b, 1, 1, density, &p, 1);  // a point: no edge, no axis
          break;
        case 6:
          b = Box(30, 1, 0, {U(-5, 5), U(-8, 0)}, U(-0.3f, 0.3f));  // a wide static slab
          break;
        default: {
          VEC2 c[3] = {{0, 0}, {U(0.5f, 3), 0}, {U(0, 2), U(0.5f, 3)}};
          ZarnRigidBody2D2_Init(&b, &p, density, c, 3);
        }
      }
      if (rng() % 3) b.velocity = {U(-30, 30), U(-30, 30)};
      if (rng() % 15 == 0) b.velocity = {U(-2000, 2000), U(-2000, 2000)};  // crosses the world in a step
      b.angularSpeed = rng() % 4 == 0 ? U(-10, 10) : 0.0f;
      w.push_back(b);
    }
    if (scene % 10 == 0) w[0].velocity = {NAN, 0.0f};  // a broken body is tested against all
    const float dt = scene % 5 == 0 ? U(0.001f, 0.3f) : 1.0f / 60;
    ExpectSameSteps(w, {U(-3, 3), U(-20, 0)}, dt, 90, "random world " + std::to_string(scene));
    if (HasFatalFailure()) return;
  }
}

// The step may keep its pairs from one call to the next; nothing a caller does between calls
// may make that show: other worlds of the same size stepped in turn, bodies moved, sped up,
// made static or dynamic, reshaped.
TEST_F(WorldStep2D, ChangesBetweenStepsAreSeen) {
  std::vector<RIGIDBODY2D> a = BoxGrid(8, 4), b = BoxGrid(8, 4);
  for (RIGIDBODY2D& body : b) body.position.x += 100.0f;  // the same size, elsewhere
  std::vector<RIGIDBODY2D> plainA = a, plainB = b;
  const VEC2 gravity{0, -10};
  const float dt = 1.0f / 60;
  auto both = [&](std::vector<RIGIDBODY2D>& w, std::vector<RIGIDBODY2D>& plain, const std::string& what, int step) {
    g_pairs.clear();
    ZarnRigidBody2DPairProc report = &Record;
    VEC2 g = gravity;
    ZarnRigidBody2D2_DoPhysicsEx(w.data(), int32_t(w.size()), &g, dt, &report);
    const auto pairs = g_pairs;
    g_pairs.clear();
    PlainStep(plain, gravity, dt);
    ASSERT_EQ(pairs, g_pairs) << what << ", step " << step;
    ASSERT_EQ(std::memcmp(w.data(), plain.data(), w.size() * sizeof(RIGIDBODY2D)), 0) << what << ", step " << step;
  };
  // Both worlds in turn, each far into its drop.
  for (int step = 0; step < 120; ++step) {
    both(a, plainA, "first world", step);
    both(b, plainB, "second world", step);
    if (HasFatalFailure()) return;
  }
  // Changes to the first world between its steps, each followed by a few steps.
  std::mt19937 rng(7);
  for (int change = 0; change < 40; ++change) {
    const size_t k = 1 + rng() % (a.size() - 1), m = 1 + rng() % (a.size() - 1);
    switch (change % 7) {
      case 0:  // moved onto another body
        a[k].position = plainA[k].position = {a[m].position.x + 0.3f, a[m].position.y};
        break;
      case 1:  // thrown across the pile
        a[k].velocity = plainA[k].velocity = {float(int(rng() % 200)) - 100.0f, 50.0f};
        break;
      case 2:  // static, then dynamic again a change later
        ZarnRigidBody2D2_SetDensity(&a[k], 0.0f);
        ZarnRigidBody2D2_SetDensity(&plainA[k], 0.0f);
        break;
      case 3:
        ZarnRigidBody2D2_SetDensity(&a[k], 1.0f);
        ZarnRigidBody2D2_SetDensity(&plainA[k], 1.0f);
        break;
      case 4:  // turned where it stands
        ZarnRigidBody2D2_Orientation(&a[k], 0.7f);
        ZarnRigidBody2D2_Orientation(&plainA[k], 0.7f);
        break;
      case 5:  // one corner moved by the least step a float has (the outline is kept per body)
        a[k].localVertices[2].x = plainA[k].localVertices[2].x = std::nextafter(a[k].localVertices[2].x, 10.0f);
        break;
      default: {  // a much larger outline
        VEC2 at = a[k].position;
        ZarnRigidBody2D2_InitBox(&a[k], 6.0f, 0.5f, 1.0f, &at);
        plainA[k] = a[k];
      }
    }
    for (int step = 0; step < 5; ++step) {
      both(a, plainA, "first world after change " + std::to_string(change), step);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
