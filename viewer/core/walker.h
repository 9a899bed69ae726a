// Walking through the level the way a player does, with GetQ3BSP_CollisionSphereSlide: a sphere
// for the body, gravity, stepping up stairs and down again, jumping. Every move is checked with
// a straight sphere trace from where the body was to where the slide put it, so a slide can
// never carry the body through a brush: it then stops where that trace stops.
#pragma once

#include "ZarnMathLIB.h"
#include "library_api.h"

namespace viewer {

struct WalkInput {
  float forward = 0;  // -1 to 1
  float strafe = 0;   // -1 to 1, positive to the right
  bool jump = false;
  bool run = true;
};

class Walker {
 public:
  static constexpr float kRadius = 16;     // body sphere
  static constexpr float kEyeAbove = 30;   // eye above the sphere's centre
  static constexpr float kStepHeight = 18; // the highest stair climbed without a jump
  static constexpr float kGravity = 800;   // units per second squared
  static constexpr float kRunSpeed = 320;
  static constexpr float kWalkSpeed = 160;
  static constexpr float kJumpSpeed = 270;
  static constexpr float kFallLimit = 1600;

  explicit Walker(const ZarnApi& api) : api_(api) {}

  // Puts the body at centre and lets it settle on the floor below (up to 256 units down).
  void Place(const VECTOR& centre);
  // One tick of dt seconds with the heading yaw.
  void Step(const WalkInput& input, float yaw, float dt);

  VECTOR centre() const { return centre_; }
  VECTOR eye() const { return {centre_.x, centre_.y + kEyeAbove, centre_.z}; }
  bool onGround() const { return onGround_; }
  const VECTOR& velocity() const { return velocity_; }

  // The slide the walker makes, checked: the position after moving by move from from.
  VECTOR Move(const VECTOR& from, const VECTOR& move) const;

 private:
  // A floor within distance below p: true with the floor contact's trace.
  bool FloorBelow(const VECTOR& p, float distance, Q3BSP_TRACE& trace) const;

  const ZarnApi& api_;
  VECTOR centre_{0, 0, 0};
  VECTOR velocity_{0, 0, 0};
  bool onGround_ = false;
};

}  // namespace viewer
