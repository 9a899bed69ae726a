"""Loads an MD2 model, sizes its frame arrays from the file's header, lists its animations and
blends two key frames into the vertices a renderer draws.

    models.py MODEL.md2
"""
import ctypes
import pathlib
import struct
import sys

import zarnmath as zm

path = pathlib.Path(sys.argv[1])
# The header: 17 little-endian ints; the triangle count is the 9th, the frame count the 11th.
header = struct.unpack_from("<17i", path.read_bytes())
triangles, frames = header[8], header[10]

zm.InitMathLIB()
if not zm.GetMD2_MODEL(bytes(path)):
    sys.exit(f"{path}: not an MD2 model")
animations = zm.array(zm.ZARN_MD2_ANIMATION, frames)
count = ctypes.c_int32()
zm.GetMD2_ANIMATIONS(bytes(path), animations, ctypes.byref(count))
first = animations[0]
print(f"{path}: {triangles} triangles, {frames} frames, {count.value} animations, "
      f"the first {first.name.decode()} (frames {first.startFrame} to {first.endFrame})")

from_, to, blended = (zm.array(zm.ZARN_VERTEX, 3 * triangles) for _ in range(3))
n0, n1 = ctypes.c_int32(), ctypes.c_int32()
zm.GetMD2_MESH(0, from_, ctypes.byref(n0))
zm.GetMD2_MESH(1 if frames > 1 else 0, to, ctypes.byref(n1))
box = zm.BBOX()
zm.GetMD2_InterpolatedFrame(0.25, from_, to, blended, min(n0.value, n1.value), box)
print(f"a quarter from frame 0 to 1: {n0.value} vertices, {box.maxy - box.miny:.1f} units tall")
zm.FreeMD2()
zm.FreeMathLIB()
sys.exit(0 if n0.value == 3 * triangles else 1)
