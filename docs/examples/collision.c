/* Collision against a triangle mesh: a segment against a floor of two triangles, first whether
 * it hits, then where (the EX form fills the collision state).
 *   collision */
#include <stdio.h>
#include <string.h>

#include <ZarnMathLIB.h>

static ZARN_VERTEX2 corner(float x, float z) {
  ZARN_VERTEX2 v;
  memset(&v, 0, sizeof v);
  v.x = x, v.z = z, v.ny = 1;
  return v;
}

int main(void) {
  InitMathLIB();
  /* A 100 x 100 floor at height 0 as two triangles. */
  POLYGON floor[2];
  memset(floor, 0, sizeof floor);
  floor[0].v[0] = corner(0, 0), floor[0].v[1] = corner(100, 0), floor[0].v[2] = corner(100, 100);
  floor[1].v[0] = corner(0, 0), floor[1].v[1] = corner(100, 100), floor[1].v[2] = corner(0, 100);
  VECTOR above = {30, 50, 60}, below = {30, -50, 60}, beside = {300, -50, 60};
  const int hits = LinePolysCollision(&above, &below, floor, 2);
  const int misses = !LinePolysCollision(&above, &beside, floor, 2); /* crosses the plane at x = 165 */
  COLLISION_STATE state;
  memset(&state, 0, sizeof state);
  LinePolysCollisionEX(&above, &below, floor, 2, &state);
  printf("straight down: %s at (%.1f, %.1f, %.1f); slanting away: %s\n", hits ? "hits" : "misses",
         state.hitPolygonPoint.x,
         state.hitPolygonPoint.y, state.hitPolygonPoint.z, misses ? "misses" : "hits");
  FreeMathLIB();
  return hits && misses && state.hitFound ? 0 : 1;
}
