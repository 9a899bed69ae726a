"""Vectors as the engine uses them: the normal of a triangle from a cross product, and the angle
between two directions from a dot product.

    core.py
"""
import math
import sys

import zarnmath as zm

zm.InitMathLIB()  # the sine and square-root tables
ab, ac = zm.VECTOR(4, 0, 0), zm.VECTOR(0, 0, 3)
normal, unit = zm.VECTOR(), zm.VECTOR()
zm.Vec3Cross(normal, ac, ab)
zm.Vec3Normalize(unit, normal)
print(f"normal ({unit.x:.1f}, {unit.y:.1f}, {unit.z:.1f}), twice the area {zm.Vec3Length(normal):.1f}")
slope = zm.VECTOR()
zm.Vec3Normalize(slope, zm.VECTOR(1, 1, 0))
print(f"a 45 degree slope: {math.degrees(math.acos(zm.Vec3Dot(zm.VECTOR(0, 1, 0), slope))):.1f} degrees from up")
zm.FreeMathLIB()
sys.exit(0 if abs(unit.y - 1) < 1e-5 else 1)
