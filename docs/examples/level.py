"""Loads a level (zarnmath.Level sizes its arrays from the file's lump table) and traces a ray
from the first entity origin down to the floor.

    level.py LEVEL.bsp
"""
import sys

import zarnmath as zm

zm.InitMathLIB()
level = zm.Level(sys.argv[1])
print(f"{level.path}: {len(level.vertices)} vertices, {len(level.faces)} faces, "
      f"{level.patch_count} patches, {len(level.entities)} entity origins")

# Positions are in the engine's axes, y up: the ray goes 4096 units down.
start = level.entities[0]
trace = level.trace_line(start, (start.x, start.y - 4096, start.z))
if trace.fraction < 1:
    n = trace.normal
    print(f"floor {start.y - trace.end.y:.1f} units below entity 0, normal ({n.x:.2f}, {n.y:.2f}, {n.z:.2f})")
else:
    print("no floor below entity 0")
level.close()
zm.FreeMathLIB()
