/* Steps a 2D world: a box falls under gravity onto a static floor and comes to rest on it.
 *   physics */
#include <stdio.h>
#include <string.h>

#include <ZarnMathLIB.h>

int main(void) {
  InitMathLIB();
  RIGIDBODY2D bodies[2];
  memset(bodies, 0, sizeof bodies);
  VEC2 floorCentre = {0, 0}, boxCentre = {0, 5};
  /* Density 0 makes a body without mass: static, it stays where it is. */
  ZarnRigidBody2D2_InitBox(&bodies[0], 20, 1, 0, &floorCentre);
  ZarnRigidBody2D2_InitBox(&bodies[1], 1, 1, 1, &boxCentre);
  VEC2 gravity = {0, -9.81f};
  for (int step = 1; step <= 240; ++step) {
    ZarnRigidBody2D2_DoPhysics(bodies, 2, &gravity, 1.0f / 60);
    if (step % 60 == 0) {
      printf("%.0f s: box at (%.2f, %.2f), falling at %.2f\n", step / 60.0, bodies[1].position.x,
             bodies[1].position.y, -bodies[1].velocity.y);
    }
  }
  FreeMathLIB();
  /* The box rests on the floor: its centre half a box above the floor's top (0.5). */
  return bodies[1].position.y > 0.9f && bodies[1].position.y < 1.2f ? 0 : 1;
}
