// Scripted walks, driven through the same walking code as the keys: the fixed path the
// pictures and timing runs take (circling the models while looking at them), and an exploring
// walk that follows the start's direction and turns away from walls (the tests' walk).
#pragma once

#include "scene.h"

namespace viewer {

// One tick of the circle around the models, about 190 units from them.
void OrbitStep(Scene& scene, float dt);

class ExploreWalk {
 public:
  explicit ExploreWalk(float yaw) : yaw_(yaw) {}
  // One tick: walk ahead, jump now and then, turn when held back by a wall.
  void Step(Scene& scene, float dt);
  float yaw() const { return yaw_; }

 private:
  float yaw_;
  double clock_ = 0;
  int blocked_ = 0;
  int turns_ = 0;
};

}  // namespace viewer
