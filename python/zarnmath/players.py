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


def _timings(directory) -> dict[str, list[tuple[str, int, int]]]:
    """(name, looping frames, frames per second) of each part's animations, in the order the
    library lists them, read from the player's animation.cfg as the library reads it: a line
    whose first word starts with a digit is "first count looping fps word name"; BOTH names go
    to legs and torso, TORSO names to the torso, LEGS names to the legs. GetModelMD3DataANI
    hands out only name, start and end for these parts (264 of the record's 272 bytes), so
    the rest comes from here."""
    parts: dict[str, list[tuple[str, int, int]]] = {"legs": [], "torso": []}
    try:
        with open(os.path.join(directory, "animation.cfg"), "rb") as f:
            text = f.read().decode("latin-1")
    except OSError:
        return parts
    for line in text.splitlines():
        words = line.split()
        if not words or not words[0][:1].isdigit():
            continue
        try:
            numbers = [int(w) for w in words[:4]]
        except ValueError:
            break   # the library stops reading at a number that does not parse
        if len(numbers) < 4 or len(words) < 6:
            break
        name, entry = words[5], (words[5], numbers[2], numbers[3])
        if "BOTH" in name:
            parts["torso"].append(entry)
            parts["legs"].append(entry)
        if "TORSO" in name:
            parts["torso"].append(entry)
        if "LEGS" in name:
            parts["legs"].append(entry)
    return parts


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
        """The part's animations from animation.cfg (GetModelMD3DataANI); looping frames and
        frames per second of the legs and torso come from the file itself (see _timings)."""
        self._check()
        number = _part(part)
        records = (B.ZARN_MD3_ANIMATION * _ANIMATION_RECORDS)()
        F.GetModelMD3DataANI(_SLOT, number, records)
        timing = _timings(self.directory).get({1: "legs", 2: "torso"}.get(number, ""), [])
        out = []
        for i, r in enumerate(r for r in records if r.name):
            name = r.name.decode("latin-1")
            looping, fps = r.loopingFrames, r.framesPerSecond
            if i < len(timing) and timing[i][0] == name:
                looping, fps = timing[i][1], timing[i][2]
            out.append(Animation(name, r.startFrame, r.endFrame, looping, fps))
        return out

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
