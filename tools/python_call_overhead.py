"""Call overhead of the checking wrappers: a tight loop of cheap exports, each through the
package (checked) and through the bare ctypes function.

    PYTHONPATH=python /usr/bin/python3 tools/python_call_overhead.py
"""
import timeit
import zarnmath as zm
from zarnmath._loaded import library
zm.InitMathLIB()
v = zm.VECTOR(3, 4, 0)
a, b, out = zm.VECTOR(1, 2, 3), zm.VECTOR(4, 5, 6), zm.VECTOR()
boxes = zm.array(zm.BBOX, 8)
o, d, p = zm.VECTOR(), zm.VECTOR(1, 0, 0), zm.VECTOR()
raw = library.functions   # the bare ctypes functions
cases = [
    ("FAbs(x)", lambda: zm.FAbs(-1.5), lambda: raw["FAbs"](-1.5)),
    ("Vec3Length(v)", lambda: zm.Vec3Length(v), lambda: raw["Vec3Length"](v)),
    ("VECTOR_Add(a, b, out)", lambda: zm.VECTOR_Add(a, b, out), lambda: raw["VECTOR_Add"](a, b, out)),
    ("RayBoxsIntersection(8 boxes)", lambda: zm.RayBoxsIntersection(boxes, o, d, p, 8),
     lambda: raw["RayBoxsIntersection"](boxes, o, d, p, 8)),
]
N = 50000
for name, checked, unchecked in cases:
    r = [];  c = []
    for _ in range(15):
        r.append(timeit.timeit(unchecked, number=N)); c.append(timeit.timeit(checked, number=N))
    print(f"{name:32s} ctypes alone {min(r) / N * 1e9:5.0f} ns   checked {min(c) / N * 1e9:5.0f} ns   (+{(min(c)-min(r)) / N * 1e9:.0f} ns)")
