/*
 * Camera maths for the viewer: view and projection matrices, picking rays and look-at angles.
 * ViewMatrix and RayThrough build the same right and up axes from Forward, so a ray through a
 * point of the picture matches what the matrices draw there.
 */
#include "camera.h"

#include <algorithm>
#include <cmath>

#include "zarn_client/view.h"

namespace viewer {

using zarn::client::CrossOf;
using zarn::client::DotOf;
using zarn::client::Normalised;

VECTOR Forward(float yaw, float pitch) {
  // yaw 0, pitch 0 gives (1, 0, 0); yaw π/2 gives (0, 0, -1), turning toward -z.
  return {std::cos(pitch) * std::cos(yaw), std::sin(pitch), -std::cos(pitch) * std::sin(yaw)};
}

VECTOR Heading(float yaw) { return {std::cos(yaw), 0, -std::sin(yaw)}; }

VECTOR RightOf(float yaw) { return {std::sin(yaw), 0, std::cos(yaw)}; }

MATRIX ViewMatrix(const Camera& c) {
  // Right = forward x up keeps the picture unmirrored in a right-handed world; the view space
  // itself is left-handed (x right, y up, z ahead), as the projection expects.
  const VECTOR f = Forward(c.yaw, c.pitch);
  // The cross product with up has length cos(pitch), hence the normalising; straight up or down it
  // is zero.
  const VECTOR r = Normalised(CrossOf(f, {0, 1, 0}));
  const VECTOR u = CrossOf(r, f);
  const VECTOR& e = c.eye;
  // Rows hold r, u and f as columns, and the last row moves the eye to the origin.
  return MATRIX{r.x, u.x, f.x, 0, r.y, u.y, f.y, 0, r.z, u.z, f.z, 0, -DotOf(r, e), -DotOf(u, e), -DotOf(f, e), 1};
}

MATRIX ProjectionMatrix(const Camera& c, float aspect) {
  const float ys = 1.0f / std::tan(c.fovY * 0.5f);
  const float xs = ys / aspect;
  // a and b send depth zNear to -1 and zFar to +1 after division by w = z: (a·n + b) / n = -n / n
  // = -1.
  const float a = (c.zFar + c.zNear) / (c.zFar - c.zNear);
  const float b = -2.0f * c.zFar * c.zNear / (c.zFar - c.zNear);
  return MATRIX{xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, a, 1, 0, 0, b, 0};
}

VECTOR RayThrough(const Camera& c, float aspect, float ndcX, float ndcY) {
  const VECTOR f = Forward(c.yaw, c.pitch);
  const VECTOR r = Normalised(CrossOf(f, {0, 1, 0}));
  const VECTOR u = CrossOf(r, f);
  const float t = std::tan(c.fovY * 0.5f);
  // ndcX = 1 reaches the picture's right edge, tan(fovY/2) * aspect to the side per unit ahead.
  const float sx = ndcX * t * aspect, sy = ndcY * t;
  return Normalised({f.x + r.x * sx + u.x * sy, f.y + r.y * sx + u.y * sy, f.z + r.z * sx + u.z * sy});
}

void LookAt(Camera& c, const VECTOR& target) {
  const VECTOR d = Normalised({target.x - c.eye.x, target.y - c.eye.y, target.z - c.eye.z});
  // Inverts Forward, whose z is -cos(pitch)·sin(yaw); the clamp keeps asin defined when rounding
  // pushes d.y past 1.
  c.yaw = std::atan2(-d.z, d.x);
  c.pitch = std::asin(std::clamp(d.y, -1.0f, 1.0f));
}

}  // namespace viewer
