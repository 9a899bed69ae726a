"""Loads an MD3 player, selects the walk for its legs and the stand for its torso, and poses the
legs' first mesh halfway between the walk's first two frames.

    players.py PLAYER_DIRECTORY      (a folder holding lower.md3, upper.md3, head.md3, animation.cfg)
"""
import ctypes
import pathlib
import struct
import sys

import zarnmath as zm

directory = pathlib.Path(sys.argv[1])
# The vertex array is sized from the file, as an engine does: the header's surface offset (byte
# 100), then the first surface's triangle count at byte 84 of it.
data = (directory / "lower.md3").read_bytes()
(offset,) = struct.unpack_from("<i", data, 100)
(triangles,) = struct.unpack_from("<i", data, offset + 84)

zm.InitMathLIB()
player = zm.Player(directory)
print(f"{directory}: legs {player.mesh_count('legs')} meshes, {player.frame_count('legs')} frames, "
      f"skin {player.skins['legs'].texture}")
first = player.select("LEGS_WALK", "TORSO_STAND")

LEGS = 1
from_, to, posed = (zm.array(zm.ZARN_VERTEX, 3 * triangles) for _ in range(3))
written = zm.GetModelMD3Data(0, from_, 0, first, LEGS)
zm.GetModelMD3Data(0, to, 0, first + 1, LEGS)
box = zm.BBOX()
zm.GetMD2_InterpolatedFrame(0.5, from_, to, posed, written, box)
print(f"walk from frame {first}: {written} vertices posed halfway to the next, "
      f"{box.maxy - box.miny:.1f} units tall")
player.close()
zm.FreeMathLIB()
sys.exit(0 if written > 0 else 1)
