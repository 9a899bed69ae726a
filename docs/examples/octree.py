"""An octree over a level's triangles: built once, then asked each frame for the leaves inside
the view frustum, whose triangles are the only ones drawn.

    octree.py
"""
import ctypes
import sys

import zarnmath as zm

zm.InitMathLIB()
# A 16 x 16 grid of 64-unit floor cells, two triangles each, from (0, 0) to (1024, 1024).
floor = zm.array(zm.POLYGON, 16 * 16 * 2)
for cell in range(16 * 16):
    x, z = (cell % 16) * 64, (cell // 16) * 64
    corners = [(x, z), (x + 64, z), (x + 64, z + 64), (x, z + 64)]
    for t, order in enumerate(((0, 1, 2), (0, 2, 3))):
        for k, c in enumerate(order):
            floor[cell * 2 + t].v[k] = zm.ZARN_VERTEX2(x=corners[c][0], z=corners[c][1])
leaves, vertices, visible = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
tree = zm.Init_Octree(floor, len(floor), 16, 8, ctypes.byref(leaves), ctypes.byref(vertices))

# A camera in one corner at eye height, looking along +z, 90 degrees wide, 400 units deep.
frustum = zm.frustum(zm.look_at((64, 48, 0), (64, 48, 1)), zm.perspective(1.5708, 1.0, 4.0, 400.0))
drawn = []
# Called once per visible leaf with the leaf's vertices (the tree's; read them, never write).
proc = zm.ZarnOctreeLeafProc(lambda leaf_vertices, count: drawn.append(count))
zm.Draw_Octree(tree, frustum, ctypes.byref(proc), ctypes.byref(visible))
print(f"{leaves.value} leaves holding {vertices.value} vertices; in view: {visible.value} leaves, "
      f"{sum(drawn)} vertices drawn")
zm.Free_Octree(tree)
zm.FreeMathLIB()
sys.exit(0 if tree >= 0 and 0 < visible.value < leaves.value else 1)
