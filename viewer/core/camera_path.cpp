#include "camera_path.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace viewer {

void OrbitStep(Scene& scene, float dt) {
  const VECTOR eye = scene.camera().eye;
  const VECTOR target = scene.modelSpot();
  const float dx = target.x - eye.x, dz = target.z - eye.z;
  const float distance = std::hypot(dx, dz);
  Camera& camera = scene.camera();
  camera.yaw = std::atan2(-dz, dx);
  camera.pitch = std::atan2(target.y + 30 - eye.y, std::max(distance, 1.0f));
  WalkInput input;
  input.strafe = 0.6f;
  input.forward = std::clamp((distance - 190) / 120, -1.0f, 1.0f);
  input.run = false;
  scene.Walk(input, dt);
}

namespace {

// Puts the walker on the floor at distance from the player model in the direction yaw (less
// where a wall is nearer) with the camera looking between the two models; returns how far from them it stands.
float StandFacingModels(Scene& scene, float yaw, float distance) {
  const VECTOR feet = scene.modelSpot();
  const VECTOR from{feet.x, feet.y + Walker::kRadius + 1, feet.z};
  const VECTOR floor = scene.FloorAhead(from, yaw, distance);
  scene.walker().Place({floor.x, floor.y + Walker::kRadius + 1, floor.z});
  Camera& camera = scene.camera();
  camera.eye = scene.walker().eye();
  const VECTOR other = scene.md2Spot();
  LookAt(camera, {(feet.x + other.x) / 2, feet.y + 30, (feet.z + other.z) / 2});
  return std::hypot(floor.x - feet.x, floor.z - feet.z);
}

float AngleBetween(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 2 * static_cast<float>(M_PI));
  return std::min(d, 2 * static_cast<float>(M_PI) - d);
}

}  // namespace

PictureStep GoToPicture(Scene& scene, int k, int n) {
  constexpr float kTick = 1.0f / 60;
  scene.ReturnToStart();
  if (k == 0) return {"1. the level from its start: the visible faces", 0, false};
  if (k == 1) {
    ExploreWalk walk(scene.start().yaw);
    for (int i = 0; i < 90; ++i) walk.Step(scene, kTick);
    return {"2. walking ahead: gravity, stairs and collide-and-slide", 1.5, false};
  }
  // The rest look at the models from directions as far apart as the walls allow: the start's
  // own direction is taken, and each picture takes the free direction farthest from those taken.
  constexpr int kDirections = 16;
  constexpr float kWanted = 170, kEnough = 90;
  const VECTOR feet = scene.modelSpot();
  const VECTOR start = scene.walker().centre();
  std::vector<float> taken{std::atan2(-(start.z - feet.z), start.x - feet.x)};
  // Both models are seen side by side from across the line between them.
  const float pair = std::atan2(-(scene.md2Spot().z - feet.z), scene.md2Spot().x - feet.x);
  std::vector<std::pair<float, float>> free;  // yaw, distance
  for (int d = 0; d < kDirections; ++d) {
    const float yaw = static_cast<float>(d) * 2 * static_cast<float>(M_PI) / kDirections;
    const VECTOR floor = scene.FloorAhead({feet.x, feet.y + Walker::kRadius + 1, feet.z}, yaw, kWanted);
    free.emplace_back(yaw, std::hypot(floor.x - feet.x, floor.z - feet.z));
  }
  float yaw = taken[0];
  for (int picture = 2; picture <= k; ++picture) {
    float best = -1;
    for (const auto& [candidate, distance] : free) {
      float apart = 7;
      for (float t : taken) apart = std::min(apart, AngleBetween(candidate, t));
      // Open directions first, then the farthest from those taken.
      const float score = (distance >= kEnough ? 10.0f : 0.0f) + apart + std::fabs(std::sin(candidate - pair)) +
                          distance / 1000;
      if (score > best) {
        best = score;
        yaw = candidate;
      }
    }
    taken.push_back(yaw);
  }
  StandFacingModels(scene, yaw, kWanted);
  const bool last = k == n - 1;
  return {last ? "4. the cursor ray, its hit normal and the shadow volumes" : "3. the models, animated",
          1.5 + k * 0.7, last};
}

void ExploreWalk::Step(Scene& scene, float dt) {
  const VECTOR before = scene.walker().centre();
  clock_ += dt;
  WalkInput input;
  input.forward = 1;
  input.jump = std::fmod(clock_, 2.5) < dt;
  scene.camera().yaw = yaw_;
  scene.camera().pitch = 0;
  scene.Walk(input, dt);
  const VECTOR after = scene.walker().centre();
  const float moved = std::hypot(after.x - before.x, after.z - before.z);
  blocked_ = moved < Walker::kRunSpeed * dt * 0.3f ? blocked_ + 1 : 0;
  if (blocked_ >= 6) {
    // Alternate wide turns so the walk does not settle into a corner.
    yaw_ += (turns_++ % 2 == 0 ? 1.9f : -1.3f);
    blocked_ = 0;
  }
}

}  // namespace viewer
