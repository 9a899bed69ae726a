"""Steps a 2D world: a box falls under gravity onto a static floor and comes to rest on it.

    physics.py
"""
import sys

import zarnmath as zm

zm.InitMathLIB()
bodies = zm.array(zm.RIGIDBODY2D, 2)
# Density 0 makes a body without mass: static, it stays where it is.
zm.ZarnRigidBody2D2_InitBox(bodies[0], 20, 1, 0, zm.VEC2(0, 0))
zm.ZarnRigidBody2D2_InitBox(bodies[1], 1, 1, 1, zm.VEC2(0, 5))
gravity = zm.VEC2(0, -9.81)
for step in range(1, 241):
    zm.ZarnRigidBody2D2_DoPhysics(bodies, 2, gravity, 1 / 60)
    if step % 60 == 0:
        box = bodies[1]
        print(f"{step // 60} s: box at ({box.position.x:.2f}, {box.position.y:.2f}), "
              f"falling at {-box.velocity.y:.2f}")
zm.FreeMathLIB()
# The box rests on the floor: its centre half a box above the floor's top (0.5).
sys.exit(0 if 0.9 < bodies[1].position.y < 1.2 else 1)
