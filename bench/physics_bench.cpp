// Physics timings. The 2D scenes: unit boxes in a grid dropped onto a static floor, stepped 300
// times at 1/60 (a five-second drop that ends in a settled pile). The arguments are columns,
// rows and copies: 20 x 10 = 200 boxes; five copies of that scene side by side, each on its own
// floor (1000 boxes whose every column falls as in the first, so the cost should grow with the
// bodies alone; one floor five times as long would not do: a longer floor's contacts round
// differently and some columns topple); and 40 x 25 on one floor, whose taller columns sink and
// topple into a pile with several contacts per box. Each benchmark iteration replays the whole
// drop from the start, "step" reports the time per world step and "body_step" the time per body
// and step (flat when the cost grows linearly). The Box2D run builds the same scenes (same sizes,
// density 1, friction 0.2, restitution 0.3) with its default 8 velocity and 3 position
// iterations.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ZarnMathLIB.h"

#ifdef ZARN_BENCH_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

constexpr int kSteps = 300;
constexpr float kDt = 1.0f / 60;

// The grid: state.range(0) columns and state.range(1) rows, 1.5 apart; state.range(2) copies of
// it with their floors, each floor's length apart.
float BoxX(int column, int columns) { return static_cast<float>(column - columns / 2) * 1.5f; }
float BoxY(int row) { return 2.0f + static_cast<float>(row) * 1.5f; }
float FloorLength(int columns) { return static_cast<float>(columns) * 3.0f; }
float CopyX(int copy, int copies, int columns) { return static_cast<float>(copy - copies / 2) * FloorLength(columns); }

std::vector<RIGIDBODY2D> ZarnScene(int columns, int rows, int copies) {
  std::vector<RIGIDBODY2D> world((1 + static_cast<size_t>(columns) * rows) * copies);
  size_t k = 0;
  for (int copy = 0; copy < copies; ++copy) {
    const float dx = CopyX(copy, copies, columns);
    VEC2 floorAt{dx, 0};
    ZarnRigidBody2D2_InitBox(&world[k++], FloorLength(columns), 1, 0, &floorAt);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        VEC2 at{dx + BoxX(c, columns), BoxY(r)};
        ZarnRigidBody2D2_InitBox(&world[k++], 1, 1, 1, &at);
      }
    }
  }
  return world;
}

void Counters(benchmark::State& state, double stepsPerIteration, double bodies = 1) {
  state.counters["step"] = benchmark::Counter(stepsPerIteration * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (bodies > 1) {
    state.counters["body_step"] =
        benchmark::Counter(bodies * stepsPerIteration * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
}

void BM_Zarn2D_BoxesOnFloor(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  const int copies = static_cast<int>(state.range(2));
  ZarnRigidBody2D2_SetParam(0.2f, 0.3f, 0.4f, 0.5f);
  VEC2 gravity{0, -10};
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<RIGIDBODY2D> world = ZarnScene(columns, rows, copies);
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) {
      ZarnRigidBody2D2_DoPhysics(world.data(), static_cast<int32_t>(world.size()), &gravity, kDt);
    }
    benchmark::DoNotOptimize(world.data());
  }
  Counters(state, kSteps, columns * rows * copies);
}
BENCHMARK(BM_Zarn2D_BoxesOnFloor)->Args({20, 10, 1})->Args({20, 10, 5})->Args({40, 25, 1})->Unit(benchmark::kMillisecond);

#ifdef ZARN_BENCH_HAVE_BOX2D
void BM_Box2D_BoxesOnFloor(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  const int copies = static_cast<int>(state.range(2));
  std::unique_ptr<b2World> keep;  // the last drop's world is destroyed while the timer is paused
  for (auto _ : state) {
    state.PauseTiming();
    keep = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
    b2World& world = *keep;
    b2PolygonShape boxShape;
    boxShape.SetAsBox(0.5f, 0.5f);
    b2FixtureDef boxFixture;
    boxFixture.shape = &boxShape;
    boxFixture.density = 1.0f;
    boxFixture.friction = 0.2f;
    boxFixture.restitution = 0.3f;
    for (int copy = 0; copy < copies; ++copy) {
      const float dx = CopyX(copy, copies, columns);
      b2BodyDef floorDef;
      floorDef.position.Set(dx, 0.0f);
      b2Body* floor = world.CreateBody(&floorDef);
      b2PolygonShape floorShape;
      floorShape.SetAsBox(FloorLength(columns) / 2, 0.5f);
      floor->CreateFixture(&floorShape, 0.0f);
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          b2BodyDef def;
          def.type = b2_dynamicBody;
          def.position.Set(dx + BoxX(c, columns), BoxY(r));
          world.CreateBody(&def)->CreateFixture(&boxFixture);
        }
      }
    }
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) world.Step(kDt, 8, 3);
    benchmark::DoNotOptimize(world.GetBodyList());
  }
  Counters(state, kSteps, columns * rows * copies);
}
BENCHMARK(BM_Box2D_BoxesOnFloor)->Args({20, 10, 1})->Args({20, 10, 5})->Args({40, 25, 1})->Unit(benchmark::kMillisecond);
#endif

void BM_Zarn3D_Update10000(benchmark::State& state) {
  for (auto _ : state) {
    RIGIDBODY3D box{};
    box.size = {1, 2, 0.5f};
    box.position = {0, 3, 0};
    box.angles = {0.3f, 0.2f, 0.1f};
    box.mass = 2;
    box.correction = 0.5f;
    box.restitution = 0.3f;
    ZarnRigidBody3D_Reset(&box);
    VECTOR up{0, 1, 0};
    for (int i = 0; i < 10000; ++i) ZarnRigidBody3D_Update(&box, &up, 0.0f, kDt, -9.8f, 0.999f);
    benchmark::DoNotOptimize(box.position);
  }
  Counters(state, 10000);
}
BENCHMARK(BM_Zarn3D_Update10000)->Unit(benchmark::kMillisecond);

void BM_ZarnCar_Update100000(benchmark::State& state) {
  for (auto _ : state) {
    CAR car{};
    Zarn_CarInitDefault(&car, 1500, 1500);
    car.throttle = 1;
    car.steerAngle = 0.1f;
    for (int i = 0; i < 100000; ++i) Zarn_PhysicsCarUpdate(&car, kDt);
    benchmark::DoNotOptimize(car.position);
  }
  Counters(state, 100000);
}
BENCHMARK(BM_ZarnCar_Update100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
