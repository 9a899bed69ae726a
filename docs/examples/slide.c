/* Collide-and-slide: a ball thrown down at a slant onto a floor lands on it and slides along it
 * instead of passing through.
 *   slide */
#include <stdio.h>
#include <string.h>

#include <ZarnMathLIB.h>

static POLYGON triangle(VECTOR a, VECTOR b, VECTOR c) {
  POLYGON p;
  memset(&p, 0, sizeof p);
  p.v[0].x = a.x, p.v[0].y = a.y, p.v[0].z = a.z;
  p.v[1].x = b.x, p.v[1].y = b.y, p.v[1].z = b.z;
  p.v[2].x = c.x, p.v[2].y = c.y, p.v[2].z = c.z;
  return p;
}

int main(void) {
  InitMathLIB();
  /* A 100 x 100 floor at height 0; only the side that (t2 - t1) x (t1 - t0) points to collides:
   * here, up. */
  const VECTOR a = {0, 0, 0}, b = {100, 0, 0}, c = {100, 0, 100}, d = {0, 0, 100};
  POLYGON floor[2] = {triangle(a, b, c), triangle(a, c, d)};
  COLLISION_STATE state;
  memset(&state, 0, sizeof state);
  state.position = (VECTOR){20, 30, 50};
  state.radii = (VECTOR){10, 10, 10};
  VECTOR velocity = {40, -60, 0}, end;
  CollisionEllipsoidPOLYGON(&end, &state, &velocity, floor, 2);
  printf("from (20, 30, 50) by (40, -60, 0): stops at (%.1f, %.1f, %.1f), resting on the floor\n", end.x, end.y,
         end.z);
  FreeMathLIB();
  return end.y > 9.5f && end.y < 10.5f && end.x > 20 ? 0 : 1;
}
