#!/usr/bin/python3
"""Loads a Quake III level, stands at an entity's position and lists the faces visible from it.

    level_faces.py [LEVEL.bsp] [ENTITY]

Without a level, OpenArena's oa_dm1 is used. The camera stands 16 units above the chosen entity
origin (default: the first one in open air with a floor below) and looks along the freest of
eight directions, measured with sphere traces."""
import math
import sys
from collections import Counter

import zarnmath as zm
from openarena_files import path_argument


def standing_places(level):
    """Indices of entities in open air with a floor within 512 units below."""
    for i, p in enumerate(level.entities):
        trace = level.trace_line(p, (p.x, p.y - 512, p.z))
        if not level.in_solid(p) and trace.fraction < 1 and trace.startsOut:
            yield i


def main() -> int:
    path = path_argument("maps/oa_dm1.bsp", "level")
    zm.InitMathLIB()
    level = zm.Level(path)
    print(f"{path}: {len(level.vertices)} vertices, {len(level.faces)} faces, "
          f"{len(level.leaves)} leaves, {len(level.entities)} entity origins")
    if len(sys.argv) > 2:
        index = int(sys.argv[2])
    else:
        index = next(standing_places(level), None)
        if index is None:
            print("no entity stands in open air")
            return 1
    p = level.entities[index]
    eye = (p.x, p.y + 16, p.z)
    best, target = -1.0, None
    for k in range(8):
        yaw = k * math.pi / 4
        far = (eye[0] + 1024 * math.cos(yaw), eye[1], eye[2] + 1024 * math.sin(yaw))
        fraction = level.trace_sphere(eye, far, 16).fraction
        if fraction > best:
            best, target = fraction, far
    view = zm.look_at(eye, target)
    frustum = zm.frustum(view, zm.perspective(1.0, 4 / 3, 4, 4096))
    faces = level.visible_faces(eye, frustum)
    print(f"entity {index} at ({p.x:.0f}, {p.y:.0f}, {p.z:.0f}), looking toward "
          f"({target[0]:.0f}, {target[1]:.0f}, {target[2]:.0f})")
    kinds = Counter(zm.level.FACE_TYPES.get(level.faces[f].type, "other") for f in faces)
    print(f"{len(faces)} visible faces: " +
          ", ".join(f"{n} {kind}" for kind, n in sorted(kinds.items())))
    for f in faces[:10]:
        face = level.faces[f]
        print(f"  face {f:5d}  {zm.level.FACE_TYPES.get(face.type, face.type):9s} "
              f"texture {face.texture:3d}  {face.vertexCount:3d} vertices")
    if len(faces) > 10:
        print(f"  ... and {len(faces) - 10} more")
    level.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
