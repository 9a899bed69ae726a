"""Collide-and-slide: a ball thrown down at a slant onto a floor lands on it and slides along it
instead of passing through.

    slide.py
"""
import sys

import zarnmath as zm


def triangle(*corners):
    p = zm.POLYGON()
    for k, (x, y, z) in enumerate(corners):
        p.v[k] = zm.ZARN_VERTEX2(x=x, y=y, z=z)
    return p


zm.InitMathLIB()
# A 100 x 100 floor at height 0; only the side that (t2 - t1) x (t1 - t0) points to collides: here, up.
a, b, c, d = (0, 0, 0), (100, 0, 0), (100, 0, 100), (0, 0, 100)
floor = zm.array(zm.POLYGON, [triangle(a, b, c), triangle(a, c, d)])
state = zm.COLLISION_STATE(position=zm.VECTOR(20, 30, 50), radii=zm.VECTOR(10, 10, 10))
end = zm.VECTOR()
zm.CollisionEllipsoidPOLYGON(end, state, zm.VECTOR(40, -60, 0), floor, 2)
print(f"from (20, 30, 50) by (40, -60, 0): stops at ({end.x:.1f}, {end.y:.1f}, {end.z:.1f}), resting on the floor")
zm.FreeMathLIB()
sys.exit(0 if 9.5 < end.y < 10.5 and end.x > 20 else 1)
