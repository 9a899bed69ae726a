"""Tessellates a curved surface: a 3 x 3 grid of control points (a biquadratic patch, as the
levels' curved faces are) into triangles, sized from the counts the library gives first.

    effects.py
"""
import ctypes
import sys

import zarnmath as zm

zm.InitMathLIB()
# A bump: the middle control point raised.
control = zm.array(zm.ZARN_VERTEX, [
    zm.ZARN_VERTEX(x=(i % 3) * 32, y=48 if i == 4 else 0, z=(i // 3) * 32, tu=(i % 3) / 2, tv=(i // 3) / 2)
    for i in range(9)])
vertex_count, index_count = ctypes.c_int(), ctypes.c_int()
zm.MakeBezierPatch(control, 3, 3, 3, 3, ctypes.byref(vertex_count), ctypes.byref(index_count))
vertices = zm.array(zm.ZARN_VERTEX, vertex_count.value)
indices = zm.array(ctypes.c_uint16, index_count.value)
zm.MakeBezierPatchFill(vertices, indices)
top = max(v.y for v in vertices)
print(f"{vertex_count.value} vertices, {index_count.value // 3} triangles, "
      f"top {top:.1f} (a quarter of the middle control point's 48)")
zm.FreeMathLIB()
sys.exit(0 if vertex_count.value > 9 and 11.9 < top < 12.1 else 1)
