"""Players family: OpenArena MD3 players through the Player object, and a Half-Life studio
model through the raw exports."""
import ctypes
import os

import pytest

MDL_DIR = "MDL/MDL (HL1)"


def test_md3_player_parts_and_animations(zm, openarena):
    player = zm.Player(openarena("models/players/sarge"))
    assert player.skins["head"].texture.endswith(".tga")
    assert all(player.mesh_count(p) >= 1 for p in ("legs", "torso", "head"))
    legs = {a.name: a for a in player.animations("legs")}
    torso = {a.name: a for a in player.animations("torso")}
    assert "LEGS_WALK" in legs and "TORSO_STAND" in torso and "LEGS_WALK" not in torso
    assert legs["BOTH_DEATH1"] == torso["BOTH_DEATH1"]
    # Looping frames and frames per second as sarge's animation.cfg gives them.
    assert all(a.fps > 0 for a in list(legs.values()) + list(torso.values()))
    assert (legs["BOTH_DEATH1"].looping, legs["BOTH_DEATH1"].fps) == (0, 25)
    assert (legs["LEGS_WALK"].looping, legs["LEGS_WALK"].fps) == (12, 20)
    assert (legs["LEGS_IDLE"].looping, legs["LEGS_IDLE"].fps) == (10, 10)
    assert (torso["TORSO_GESTURE"].looping, torso["TORSO_GESTURE"].fps) == (0, 13)
    assert all(0 <= a.start <= a.end <= player.frame_count("legs") for a in legs.values())
    # The legs list is offset by the torso-only animations in between.
    assert legs["LEGS_WALKCR"].start == torso["BOTH_DEAD3"].end
    assert player.select("LEGS_WALK", "TORSO_STAND") == legs["LEGS_WALK"].start
    assert player.select(2, 11) == torso["TORSO_STAND"].start  # codes: BOTH_DEATH2, TORSO_STAND
    with pytest.raises(ValueError):
        player.mesh_count(7)


def test_a_new_player_replaces_the_old(zm, openarena):
    first = zm.Player(openarena("models/players/sarge"))
    second = zm.Player(openarena("models/players/major"))
    assert second.is_current and not first.is_current
    with pytest.raises(RuntimeError):
        first.animations("legs")
    second.close()
    assert zm.GetModelMD3free(0) == 1   # already released


def test_directory_without_player(zm, tmp_path):
    with pytest.raises(FileNotFoundError, match="no MD3 player"):
        zm.Player(tmp_path)
    with pytest.raises(FileNotFoundError, match="no such directory"):
        zm.Player(tmp_path / "missing")


def test_half_life_model(zm, assimp):
    path = os.fsencode(assimp(f"{MDL_DIR}/man.mdl"))
    textures, meshes = ctypes.c_int32(-1), ctypes.c_int32(-1)
    count = zm.GetmodelMDLEx(path, ctypes.byref(textures), ctypes.byref(meshes))
    assert count >= 1 and textures.value >= 1 and meshes.value == 0
    model = count - 1
    width, height = ctypes.c_int32(), ctypes.c_int32()
    image = zm.array(ctypes.c_uint8, 256 * 256 * 3)
    assert zm.GetModelMDLtex(model, 0, ctypes.byref(width), ctypes.byref(height), image) == model
    assert width.value in (1, 2, 4, 8, 16, 32, 64, 128, 256) and height.value >= 1
    assert zm.GetModelMDLtex(model, textures.value, ctypes.byref(width), ctypes.byref(height),
                             image) == -1
