"""Collision against a triangle mesh: a segment against a floor of two triangles, first whether
it hits, then where (the EX form fills the collision state).

    collision.py
"""
import sys

import zarnmath as zm


def corner(x, z):
    return zm.ZARN_VERTEX2(x=x, z=z, ny=1)


zm.InitMathLIB()
# A 100 x 100 floor at height 0 as two triangles.
floor = zm.array(zm.POLYGON, 2)
floor[0].v[0], floor[0].v[1], floor[0].v[2] = corner(0, 0), corner(100, 0), corner(100, 100)
floor[1].v[0], floor[1].v[1], floor[1].v[2] = corner(0, 0), corner(100, 100), corner(0, 100)
above, below, beside = zm.VECTOR(30, 50, 60), zm.VECTOR(30, -50, 60), zm.VECTOR(300, -50, 60)
hits = zm.LinePolysCollision(above, below, floor, 2)
misses = not zm.LinePolysCollision(above, beside, floor, 2)  # crosses the plane at x = 165
state = zm.COLLISION_STATE()
zm.LinePolysCollisionEX(above, below, floor, 2, state)
p = state.hitPolygonPoint
print(f"straight down: {'hits' if hits else 'misses'} at ({p.x:.1f}, {p.y:.1f}, {p.z:.1f}); "
      f"slanting away: {'misses' if misses else 'hits'}")
zm.FreeMathLIB()
sys.exit(0 if hits and misses and state.hitFound else 1)
