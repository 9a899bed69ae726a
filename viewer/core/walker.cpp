#include "walker.h"

#include <algorithm>
#include <cmath>

#include "camera.h"

namespace viewer {
namespace {

constexpr float kFloorNormal = 0.7f;  // steeper slopes are walls

VECTOR Add(const VECTOR& a, const VECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
float Horizontal(const VECTOR& a, const VECTOR& b) { return std::hypot(b.x - a.x, b.z - a.z); }

}  // namespace

VECTOR Walker::Move(const VECTOR& from, const VECTOR& move) const {
  if (move.x == 0 && move.y == 0 && move.z == 0) return from;
  Q3BSP_TRACE slide{};
  api_.GetQ3BSP_CollisionSphereSlide(&from, &move, kRadius, &slide, nullptr);
  VECTOR to = slide.finalPosition;
  Q3BSP_TRACE check{};
  api_.GetQ3BSP_CollisionSphere(&from, &to, kRadius, &check);
  if (!check.startsOut) return to;  // already embedded: let the slide carry the body out
  if (check.fraction < 1.0f) {
    // The slide's last leg is not traced by the library: fall back to the straight move, which is.
    const VECTOR target = Add(from, move);
    api_.GetQ3BSP_CollisionSphere(&from, &target, kRadius, &check);
    to = check.end;
  }
  return to;
}

bool Walker::FloorBelow(const VECTOR& p, float distance, Q3BSP_TRACE& trace) const {
  const VECTOR down{p.x, p.y - distance, p.z};
  trace = Q3BSP_TRACE{};
  api_.GetQ3BSP_CollisionSphere(&p, &down, kRadius, &trace);
  return trace.fraction < 1.0f && trace.startsOut && trace.normal.y > kFloorNormal;
}

void Walker::Place(const VECTOR& centre) {
  centre_ = centre;
  velocity_ = {0, 0, 0};
  Q3BSP_TRACE floor{};
  onGround_ = FloorBelow(centre_, 256, floor);
  if (onGround_) centre_ = floor.end;
}

void Walker::Step(const WalkInput& input, float yaw, float dt) {
  dt = std::clamp(dt, 0.0f, 0.1f);
  const VECTOR heading = Heading(yaw), right = RightOf(yaw);
  float wishX = heading.x * input.forward + right.x * input.strafe;
  float wishZ = heading.z * input.forward + right.z * input.strafe;
  const float wishLength = std::hypot(wishX, wishZ);
  const float speed = input.run ? kRunSpeed : kWalkSpeed;
  if (wishLength > 1e-4f) {
    wishX = wishX / std::max(wishLength, 1.0f) * speed;
    wishZ = wishZ / std::max(wishLength, 1.0f) * speed;
  }
  velocity_.x = wishX;
  velocity_.z = wishZ;
  if (onGround_ && input.jump) {
    velocity_.y = kJumpSpeed;
    onGround_ = false;
  }
  if (!onGround_) velocity_.y = std::max(velocity_.y - kGravity * dt, -kFallLimit);
  if (onGround_) velocity_.y = 0;

  const VECTOR move{velocity_.x * dt, velocity_.y * dt, velocity_.z * dt};
  const VECTOR start = centre_;
  VECTOR end = Move(start, move);

  // Stairs: when the plain move is held back, try it lifted by a step and set down again, and
  // keep whichever went farther.
  if (onGround_ && Horizontal(start, end) + 0.01f < std::hypot(move.x, move.z)) {
    const VECTOR up = Move(start, {0, kStepHeight, 0});
    const VECTOR across = Move(up, {move.x, 0, move.z});
    Q3BSP_TRACE floor{};
    if (FloorBelow(across, kStepHeight + 1, floor) && Horizontal(start, floor.end) > Horizontal(start, end) + 0.01f) {
      end = floor.end;
    }
  }

  // Hitting a ceiling ends the rise; landing ends the fall.
  if (move.y > 0 && end.y - start.y < move.y * 0.5f) velocity_.y = std::min(velocity_.y, 0.0f);
  Q3BSP_TRACE floor{};
  const bool wasOnGround = onGround_;
  if (velocity_.y <= 0 && FloorBelow(end, wasOnGround ? kStepHeight : 1.0f, floor)) {
    end = floor.end;  // follows stairs and slopes down instead of bouncing off them
    onGround_ = true;
    velocity_.y = 0;
  } else {
    onGround_ = false;
  }
  centre_ = end;
}

}  // namespace viewer
