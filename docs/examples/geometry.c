/* The questions a renderer asks: does a ray hit a triangle, and where; is a sphere inside the
 * view frustum made from the view and projection matrices.
 *   geometry */
#include <math.h>
#include <stdio.h>

#include <ZarnMathLIB.h>

int main(void) {
  InitMathLIB();
  VECTOR a = {-1, 0, 5}, b = {1, 0, 5}, c = {0, 2, 5}, origin = {0, 0.5f, 0}, dir = {0, 0, 1}, hit;
  if (DirTriCollision(&hit, &a, &b, &c, &origin, &dir)) printf("the ray hits at (%.1f, %.1f, %.1f)\n", hit.x, hit.y, hit.z);

  /* A camera at the origin looking along +z (row-vector matrices, left-handed), 90 degrees wide. */
  MATRIX view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float zNear = 1, zFar = 100, q = zFar / (zFar - zNear);
  MATRIX projection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -zNear * q, 0};
  FRUSTUM frustum;
  CalculateFrustum(&frustum, &view, &projection);
  const int ahead = SphereInFrustum(&frustum, 0, 0, 50, 1), behind = SphereInFrustum(&frustum, 0, 0, -50, 1);
  printf("sphere ahead: %s, behind: %s\n", ahead ? "in view" : "culled", behind ? "in view" : "culled");
  FreeMathLIB();
  return fabsf(hit.z - 5) < 1e-4f && ahead && !behind ? 0 : 1;
}
