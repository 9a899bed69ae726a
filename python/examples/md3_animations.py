#!/usr/bin/python3
"""Loads an MD3 player and prints its parts and animations.

    md3_animations.py [PLAYER_DIRECTORY]

Without a directory, OpenArena's sarge is used. The library hands out each animation's start
and end frame and its looping frames; the frame rate is handed out for the head only, so it is
shown where the library gives it."""
import sys

import zarnmath as zm
from openarena_files import path_argument


def main() -> int:
    directory = path_argument("models/players/sarge/", "player")
    zm.InitMathLIB()
    player = zm.Player(directory)
    print(f"{directory}")
    for part in ("legs", "torso", "head"):
        skin = player.skins[part]
        print(f"{part:6s} {player.mesh_count(part)} meshes, {player.frame_count(part)} frames, "
              f"texture {skin.texture or '-'} ({skin.material_count} materials)")
    for part in ("legs", "torso"):
        print(f"\n{part} animations:")
        for a in player.animations(part):
            fps = f", {a.fps} fps" if a.fps else ""
            print(f"  {a.name:14s} frames {a.start:3d} to {a.end:3d}, looping {a.looping}{fps}")
    start = player.select("LEGS_WALK", "TORSO_STAND")
    print(f"\nLEGS_WALK with TORSO_STAND selected: the legs start at frame {start}")
    player.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
