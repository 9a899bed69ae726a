"""Shared fixtures of the zarnmath tests: the package bound to the library under test, and the
real files the C++ tests read too."""
from __future__ import annotations

import os
import pathlib
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
if str(ROOT / "python") not in sys.path:  # run by hand: the package of this tree
    sys.path.insert(0, str(ROOT / "python"))

OPENARENA = pathlib.Path(os.environ.get("ZARN_OPENARENA_DIR", ROOT / "build/testdata/openarena"))
ASSIMP = pathlib.Path("/usr/share/assimp/models")


@pytest.fixture(scope="session")
def zm():
    import zarnmath
    zarnmath.InitMathLIB()
    return zarnmath


def real_file(base: pathlib.Path, relative: str) -> pathlib.Path:
    path = base / relative
    if not path.exists():
        pytest.skip(f"{path} is not there (./run test unpacks OpenArena; assimp-testmodels)")
    return path


@pytest.fixture(scope="session")
def openarena():
    return lambda relative: real_file(OPENARENA, relative)


@pytest.fixture(scope="session")
def assimp():
    return lambda relative: real_file(ASSIMP, relative)


def box_room(zm, size=400.0, height=200.0):
    """A closed room (floor, ceiling, four walls) as a ZARN_VERTEX2 triangle list whose collision
    sides face inwards: the library collides with the side (t2 - t1) x (t1 - t0) points to."""
    s, h = size, height
    inside = (s / 2, h / 2, s / 2)
    quads = [
        [(0, 0, 0), (s, 0, 0), (s, 0, s), (0, 0, s)], [(0, h, 0), (s, h, 0), (s, h, s), (0, h, s)],
        [(0, 0, 0), (0, h, 0), (0, h, s), (0, 0, s)], [(s, 0, 0), (s, h, 0), (s, h, s), (s, 0, s)],
        [(0, 0, 0), (s, 0, 0), (s, h, 0), (0, h, 0)], [(0, 0, s), (s, 0, s), (s, h, s), (0, h, s)],
    ]
    points = []
    for a, b, c, d in quads:
        for t0, t1, t2 in ((a, b, c), (a, c, d)):
            e1 = [t2[i] - t1[i] for i in range(3)]
            e0 = [t1[i] - t0[i] for i in range(3)]
            n = (e1[1] * e0[2] - e1[2] * e0[1], e1[2] * e0[0] - e1[0] * e0[2],
                 e1[0] * e0[1] - e1[1] * e0[0])
            if sum(n[i] * (inside[i] - t0[i]) for i in range(3)) < 0:
                t1, t2 = t2, t1
            points += [t0, t1, t2]
    return zm.array(zm.ZARN_VERTEX2, [p + (0,) * 7 for p in points])


@pytest.fixture
def room(zm):
    return box_room(zm)
