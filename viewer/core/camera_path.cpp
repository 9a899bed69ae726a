#include "camera_path.h"

#include <algorithm>
#include <cmath>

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
