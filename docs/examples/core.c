/* Vectors as the engine uses them: the normal of a triangle from a cross product, and the angle
 * between two directions from a dot product.
 *   core */
#include <math.h>
#include <stdio.h>

#include <ZarnMathLIB.h>

int main(void) {
  InitMathLIB(); /* the sine and square-root tables */
  const VECTOR a = {0, 0, 0}, b = {4, 0, 0}, c = {0, 0, 3};
  const VECTOR ab = {b.x - a.x, b.y - a.y, b.z - a.z}, ac = {c.x - a.x, c.y - a.y, c.z - a.z};
  VECTOR normal, unit;
  Vec3Cross(&normal, &ac, &ab);
  Vec3Normalize(&unit, &normal);
  printf("normal (%.1f, %.1f, %.1f), twice the area %.1f\n", unit.x, unit.y, unit.z, Vec3Length(&normal));
  const VECTOR up = {0, 1, 0}, slope = {1, 1, 0};
  VECTOR slopeUnit;
  Vec3Normalize(&slopeUnit, &slope);
  printf("a 45 degree slope: %.1f degrees from up\n", acos(Vec3Dot(&up, &slopeUnit)) * 180 / 3.14159265);
  FreeMathLIB();
  return fabs(unit.y - 1) < 1e-5 ? 0 : 1;
}
