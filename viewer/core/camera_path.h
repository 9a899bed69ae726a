// Scripted walks, driven through the same walking code as the keys: the fixed path the
// pictures and timing runs take (circling the models while looking at them), and an exploring
// walk that follows the start's direction and turns away from walls (the tests' walk).
#pragma once

#include "scene.h"

namespace viewer {

// One tick of the circle around the models, about 190 units from them.
void OrbitStep(Scene& scene, float dt);

// Where picture k of n of the walkthrough is taken: 1 at the level's start, looking along its
// direction; 2 after walking ahead from there with the collide-and-slide; 3 onward looking at the
// models from directions as far apart as the walls allow, the last with the cursor ray and the
// shadow volumes shown.
struct PictureStep {
  const char* caption;  // what the picture shows, for its overlay
  double seconds;       // walked and animated time
  bool rayAndVolumes;
};
// Puts the scene's walker and camera at picture k's place and says what it shows.
PictureStep GoToPicture(Scene& scene, int k, int n);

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
