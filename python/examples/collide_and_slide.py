#!/usr/bin/python3
"""Walks an ellipsoid through a small room with the library's collide-and-slide.

    collide_and_slide.py [STEPS]

The room is a floor, four walls and a ramp along the east wall, as a ZARN_VERTEX2 triangle
list. The body (radii 16, 28, 16, like a standing character) walks north-east with gravity
pulling it down: it slides over the floor, climbs the ramp, meets the east wall and slides north
along it until it stands in the north-east corner. Each step moves by CollisionEllipsoidVERTEX2
from the position the last step reached."""
import ctypes
import sys

import zarnmath as zm

SIZE, HEIGHT = 400.0, 200.0
RADII = (16.0, 28.0, 16.0)


def _sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def quad(corners, inside):
    """Two triangles of a flat quad whose collision side faces the point `inside`: the library
    collides only with the side that (t2 - t1) x (t1 - t0) points to."""
    a, b, c, d = corners
    triangles = [(a, b, c), (a, c, d)]
    out = []
    for t0, t1, t2 in triangles:
        n = _cross(_sub(t2, t1), _sub(t1, t0))
        if sum(n_i * (p - q) for n_i, p, q in zip(n, inside, t0)) < 0:
            t1, t2 = t2, t1
        out += [t0, t1, t2]
    return out


def room():
    s, h = SIZE, HEIGHT
    centre = (s / 2, h / 2, s / 2)
    points = []
    points += quad([(0, 0, 0), (s, 0, 0), (s, 0, s), (0, 0, s)], centre)           # floor
    points += quad([(s, 0, 0), (s, h, 0), (s, h, s), (s, 0, s)], centre)           # east wall
    points += quad([(0, 0, 0), (0, h, 0), (0, h, s), (0, 0, s)], centre)           # west wall
    points += quad([(0, 0, s), (s, 0, s), (s, h, s), (0, h, s)], centre)           # north wall
    points += quad([(0, 0, 0), (s, 0, 0), (s, h, 0), (0, h, 0)], centre)           # south wall
    # A ramp rising northwards along the east wall, from z = 250 (floor) to z = 400 (40 up).
    points += quad([(300, 0, 250), (s, 0, 250), (s, 40, s), (300, 40, s)], (350, 100, 300))
    vertices = zm.array(zm.ZARN_VERTEX2, [p + (0,) * 7 for p in points])
    return vertices


def main() -> int:
    steps = int(sys.argv[1]) if len(sys.argv) > 1 else 60
    zm.InitMathLIB()
    vertices = room()
    state = zm.COLLISION_STATE()
    state.radii = zm.VECTOR(*RADII)
    position = zm.VECTOR(200, RADII[1] + 0.5, 100)
    move = zm.VECTOR(6, -2, 6)   # a walking step plus gravity
    out = zm.VECTOR()
    print(f"room of {len(vertices) // 3} triangles; body radii {RADII}; step {tuple(move)}")
    for step in range(1, steps + 1):
        state.position = position
        zm.CollisionEllipsoidVERTEX2(out, state, move, vertices, len(vertices))
        moved = tuple(b - a for a, b in zip(position, out))
        position = out.copy()
        if step % 5 == 0 or step == 1:
            print(f"step {step:3d}: at ({position.x:6.1f}, {position.y:5.1f}, {position.z:6.1f})"
                  f"  moved ({moved[0]:5.2f}, {moved[1]:5.2f}, {moved[2]:5.2f})")
    blocked = zm.CollisionEllipsoidVERTEX2stop(position, state.radii, zm.VECTOR(50, 0, 0),
                                               vertices, len(vertices))
    print(f"a further step of 50 east would {'touch' if blocked else 'not touch'} the room")
    return 0


if __name__ == "__main__":
    sys.exit(main())
