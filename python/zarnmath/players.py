"""MD3 players (legs, torso, head and an optional weapon) as Python objects."""
from __future__ import annotations

import ctypes
import os
from typing import NamedTuple, Union

from . import _bindings as B
from ._context import Held
from ._loaded import F

__all__ = ["Player", "Animation", "PARTS", "ANIMATION_CODES"]

PARTS = {"legs": 1, "torso": 2, "head": 3, "weapon": 4}

# The animation codes GetModelMD3ani takes.
ANIMATION_CODES = {name: code for code, name in enumerate((
    "BOTH_DEATH1", "BOTH_DEAD1", "BOTH_DEATH2", "BOTH_DEAD2", "BOTH_DEATH3", "BOTH_DEAD3",
    "TORSO_GESTURE", "TORSO_ATTACK", "TORSO_ATTACK2", "TORSO_DROP", "TORSO_RAISE",
    "TORSO_STAND", "TORSO_STAND2", "LEGS_WALKCR", "LEGS_WALK", "LEGS_RUN", "LEGS_BACK",
    "LEGS_SWIM", "LEGS_JUMP", "LEGS_LAND", "LEGS_JUMPB", "LEGS_LANDB", "LEGS_IDLE",
    "LEGS_IDLECR", "LEGS_TURN"))}

# GetModelMD3DataANI announces and writes at most this many records.
_ANIMATION_RECORDS = 25
_SLOT = 0  # GetModelMD3 always loads into slot 0

Part = Union[str, int]


class Animation(NamedTuple):
    name: str
    start: int
    end: int
    looping: int
    fps: int


class Skin(NamedTuple):
    texture: str         # the texture file of the part's first material ('' without one)
    material_count: int


def _part(part: Part) -> int:
    if isinstance(part, str):
        return PARTS[part]
    if part not in PARTS.values():
        raise ValueError(f"part {part}: 1 legs, 2 torso, 3 head, 4 weapon")
    return part


def _skin(answer: B.ZARN_MD3_SKIN) -> Skin:
    return Skin(answer.textureName.decode("latin-1"), answer.materialCount)


class Player(Held):
    """The MD3 player of a directory (head.md3, upper.md3, lower.md3, the skins and
    animation.cfg), loaded into slot 0 by GetModelMD3. The library holds one player: a newer
    Player or close() (GetModelMD3free) ends this one."""

    _kind = "md3"

    def __init__(self, directory):
        self.directory = os.fsdecode(directory)
        if not os.path.isdir(directory):
            raise FileNotFoundError(f"{self.directory}: no such directory")
        answers = [B.ZARN_MD3_SKIN() for _ in range(3)]
        F.GetModelMD3(os.fsencode(directory), *answers)
        self._take()
        self.skins = {"legs": _skin(answers[0]), "torso": _skin(answers[1]),
                      "head": _skin(answers[2])}
        if not any(self.mesh_count(p) for p in ("legs", "torso", "head")):
            self.close()
            raise FileNotFoundError(f"{self.directory}: no MD3 player the library can load")

    def load_weapon(self, directory, name: str) -> Skin:
        """Loads <directory>/<name>.md3 and its .shader as the weapon (GetModelMD3weapon)."""
        self._check()
        answer = B.ZARN_MD3_SKIN()
        if not F.GetModelMD3weapon(_SLOT, os.fsencode(directory), os.fsencode(name), answer):
            raise FileNotFoundError(f"{os.fsdecode(directory)}: no weapon {name!r}")
        self.skins["weapon"] = _skin(answer)
        return self.skins["weapon"]

    def mesh_count(self, part: Part) -> int:
        self._check()
        return F.GetModelMD3numMESH(_SLOT, _part(part))

    def frame_count(self, part: Part) -> int:
        self._check()
        return F.GetModelMD3numAnim(_SLOT, 0, _part(part))

    def animations(self, part: Part) -> list[Animation]:
        """The part's animations from animation.cfg (GetModelMD3DataANI)."""
        self._check()
        records = (B.ZARN_MD3_ANIMATION * _ANIMATION_RECORDS)()
        F.GetModelMD3DataANI(_SLOT, _part(part), records)
        return [Animation(r.name.decode("latin-1"), r.startFrame, r.endFrame, r.loopingFrames,
                          r.framesPerSecond) for r in records if r.name]

    def select(self, legs: Union[str, int], torso: Union[str, int]) -> int:
        """Selects animations by code or name (GetModelMD3ani); returns the start frame."""
        self._check()
        codes = [ANIMATION_CODES[c] if isinstance(c, str) else c for c in (legs, torso)]
        return F.GetModelMD3ani(_SLOT, *codes)

    def close(self) -> None:
        """Releases the player's mesh data (GetModelMD3free)."""
        if self.is_current:
            F.GetModelMD3free(_SLOT)
            self._release()
