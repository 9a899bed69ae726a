"""The exports' argument checks: None where the export needs a pointer, arrays shorter than the
count that goes with them, wrong numbers of arguments, keyword arguments. Every bad call runs in
its own interpreter, so a check that lets one through fails its test instead of ending the run."""
import os
import subprocess
import sys

import pytest

from conftest import ASSIMP, ROOT

HERE = os.path.dirname(os.path.abspath(__file__))
FAMILIES = ("core", "geometry", "collision", "slide", "octree", "models", "players", "level",
            "effects", "physics")

PRELUDE = """
import ctypes, os, sys
import zarnmath as zm
zm.InitMathLIB()
o, d, p = zm.VECTOR(), zm.VECTOR(1, 0, 0), zm.VECTOR()
def attempt(call):
    try:
        result = call()
    except Exception as e:
        print(f"raised {type(e).__name__}: {e}")
    else:
        print(f"returned {result!r}")
"""


def run_isolated(code: str, *args: str) -> subprocess.CompletedProcess:
    env = dict(os.environ, PYTHONPATH=str(ROOT / "python"), PYTHONDONTWRITEBYTECODE="1")
    return subprocess.run([sys.executable, *(["-c", PRELUDE + code] if code else []), *args],
                          capture_output=True, text=True, env=env, timeout=300, cwd=HERE)


def outcome(code: str) -> str:
    r = run_isolated(code)
    assert r.returncode == 0, f"the interpreter ended with {r.returncode}:\n{r.stdout}{r.stderr}"
    return r.stdout.strip().splitlines()[-1]


# (what, code, outcome prefix, words the message must hold)
BAD_CALLS = [
    ("None for a record", "attempt(lambda: zm.Vec3Length(None))",
     "raised TypeError", ["Vec3Length", "'v'", "None"]),
    ("None for an output record", "attempt(lambda: zm.VECTOR_Add(o, d, None))",
     "raised TypeError", ["'out'"]),
    ("None for a trace", "attempt(lambda: zm.GetQ3BSP_CollisionLine(o, d, None))",
     "raised TypeError", ["'trace'"]),
    ("a null raw address", "attempt(lambda: zm.Vec3Length(0))", "raised TypeError", ["'v'"]),
    ("a null c_void_p", "attempt(lambda: zm.Vec3Length(ctypes.c_void_p()))",
     "raised TypeError", ["'v'"]),
    ("a one-box array with a count of ten million",
     "attempt(lambda: zm.RayBoxsIntersection(zm.array(zm.BBOX, 1), o, d, p, 10_000_000))",
     "raised ValueError", ["'boxes'", "holds 1 BBOX", "uses 10000000"]),
    ("one record with a count of ten million",
     "attempt(lambda: zm.RayBoxsIntersection(zm.BBOX(), o, d, p, 10_000_000))",
     "raised ValueError", ["holds 1 BBOX"]),
    ("a numpy array with a count of ten million",
     "import numpy as np\n"
     "attempt(lambda: zm.RayBoxsIntersection(np.zeros((1, 6), np.float32), o, d, p, 10_000_000))",
     "raised ValueError", ["holds 1 BBOX"]),
    ("a view into an array counted past its end",
     "boxes = zm.array(zm.BBOX, 4)\n"
     "attempt(lambda: zm.RayBoxsIntersection(boxes[2], o, d, p, 3))",
     "raised ValueError", ["holds 2 BBOX"]),
    ("a count passed as a ctypes integer",
     "attempt(lambda: zm.RayBoxsIntersection(zm.array(zm.BBOX, 1), o, d, p, ctypes.c_int(50)))",
     "raised ValueError", ["uses 50"]),
    ("a 2D world stepped with more bodies than its array",
     "bodies = zm.array(zm.RIGIDBODY2D, 2)\n"
     "attempt(lambda: zm.ZarnRigidBody2D2_DoPhysics(bodies, 100_000, zm.VEC2(0, -10), 0.02))",
     "raised ValueError", ["'bodies'", "holds 2 RIGIDBODY2D"]),
    ("a 2D world in a numpy array too short for its count",
     "import numpy as np\n"
     "world = np.zeros(2, zm.numpy_dtype(zm.RIGIDBODY2D))\n"
     "attempt(lambda: zm.ZarnRigidBody2D2_DoPhysics(world, 3, zm.VEC2(0, -10), 0.02))",
     "raised ValueError", ["holds 2 RIGIDBODY2D"]),
    ("an output circle without room for its two closing vertices",
     "out = zm.array(zm.ZARN_TLVERTEX, 16)\n"
     "attempt(lambda: zm.GenerateTLVERTEX_CIRCLE(out, 0, 0, 1, 16, 0))",
     "raised ValueError", ["uses 18 (count + 2)"]),
    ("a short bytearray of indices",
     "attempt(lambda: zm.Zarn_CopyIndiceOrder(bytearray(10), 6))",
     "raised ValueError", ["holds 5 c_ushort"]),
    ("TGA bytes shorter than their count",
     "attempt(lambda: zm.LoadTGA(zm.ZARN_IMAGE(), bytes(18), 4096))",
     "raised ValueError", ["'bytes'", "holds 18 bytes"]),
    ("a copy where the export writes",
     "import numpy as np\n"
     "attempt(lambda: zm.VECTOR_Add(o, d, np.zeros(3, np.float64)))",
     "raised TypeError", ["'out'", "copy"]),
    ("a list where the export writes",
     "attempt(lambda: zm.VECTOR_Add(o, d, [0.0, 0.0, 0.0]))",
     "raised TypeError", ["'out'", "copy"]),
    ("an extra positional argument", "attempt(lambda: zm.Vec3Length(o, o))",
     "raised TypeError", ["Vec3Length", "positional"]),
    ("a missing argument", "attempt(lambda: zm.VECTOR_Add(o, d))",
     "raised TypeError", ["missing", "out"]),
    ("an unknown keyword", "attempt(lambda: zm.Vec3Length(vector=o))",
     "raised TypeError", ["vector"]),
    ("a record of another type", "attempt(lambda: zm.Vec3Length(zm.MATRIX()))",
     "raised ArgumentError", ["argument 1"]),
]


@pytest.mark.parametrize("what,code,expected,words", BAD_CALLS, ids=[c[0] for c in BAD_CALLS])
def test_a_bad_call_raises(what, code, expected, words):
    line = outcome(code)
    assert line.startswith(expected), line
    for word in words:
        assert word in line, line


GOOD_CALLS = [
    ("keyword arguments by the header's names",
     "out = zm.VECTOR()\nzm.VECTOR_Add(b=zm.VECTOR(1, 2, 3), a=zm.VECTOR(1, 1, 1), out=out)\n"
     "print(tuple(out))", "(2.0, 3.0, 4.0)"),
    ("a Python word as a name takes an underscore",
     "src, dst = zm.array(zm.VEC2, [(1, 2)]), zm.array(zm.VEC3, 1)\n"
     "zm.Zarn_CopyVEC2toVEC3(in_=src, out=dst, count=1)\nprint(tuple(dst[0]))",
     "(1.0, 2.0, 0.0)"),
    ("a record's field values where the export only reads",
     "print(zm.Vec3Dist((3, 4, 0), zm.VECTOR()))", "5.0"),
    ("a raw address as an int", "v = zm.VECTOR(3, 4, 0)\nprint(zm.Vec3Length(ctypes.addressof(v)))",
     "5.0"),
    ("a raw address as a c_void_p",
     "v = zm.VECTOR(3, 4, 0)\nprint(zm.Vec3Length(ctypes.c_void_p(ctypes.addressof(v))))", "5.0"),
    ("byref of a record", "v = zm.VECTOR(3, 4, 0)\nprint(zm.Vec3Length(ctypes.byref(v)))", "5.0"),
    ("a shared numpy array receives the output",
     "import numpy as np\nout = np.zeros((2, 3), np.float32)\n"
     "zm.Zarn_GenerateCubicSpline(np.array([[0, 0, 0], [1, 2, 3], [2, 4, 6]], np.float32), 2, 2, out)\n"
     "print(out[-1].tolist())", "[2.0, 4.0, 6.0]"),
    ("a bytearray receives the output",
     "b = bytearray(12)\nprint(zm.Zarn_CopyIndiceOrder(b, 6), list(memoryview(b).cast('H')))",
     "6 [0, 1, 2, 3, 4, 5]"),
    ("None where the export accepts a null pointer",
     "print(zm.GetQ3BSP_EntitiesPOS(b'/nonexistent.bsp', None, None), "
     "zm.Zarn_Point2DinBox(None, zm.AABOX2D()))", "0 0"),
    ("a count of zero with an empty array",
     "print(zm.RayBoxsIntersection(zm.array(zm.BBOX, 0), o, d, p, 0))", "-1"),
    ("a str path", "info = zm.ZARN_MS3D_INFO()\n"
     f"print(zm.GetMSD3_Info(r'{ASSIMP}/MS3D/jeep1.ms3d', info), info.vertexCount > 0)",
     "1 True"),
]


@pytest.mark.parametrize("what,code,expected", GOOD_CALLS, ids=[c[0] for c in GOOD_CALLS])
def test_a_good_call_works(what, code, expected):
    if "MS3D" in code and not (ASSIMP / "MS3D/jeep1.ms3d").exists():
        pytest.skip("assimp-testmodels is not installed")
    assert outcome(code) == expected


def test_md2_frames_blended_into_a_short_array(assimp):
    """The blend of two real MD2 frames with an output one vertex short, then with arrays of the
    right length."""
    path = assimp("MD2/faerie.md2")
    code = (f"model = zm.MD2Model(r'{path}')\n"
            "a, b = model.frame(0), model.frame(1)\n"
            "short = zm.array(zm.ZARN_VERTEX, len(a) - 1)\n"
            "attempt(lambda: zm.GetMD2_InterpolatedFrame(0.5, a, b, short, len(a), zm.BBOX()))\n"
            "out = zm.array(zm.ZARN_VERTEX, len(a))\n"
            "attempt(lambda: zm.GetMD2_InterpolatedFrameEX(0.5, a, b[:10], zm.array(zm.ZARN_VERTEX2, len(a)), len(a), zm.BBOX()))\n"
            "attempt(lambda: zm.GetMD2_InterpolatedFrame(0.5, a, b, out, len(a), zm.BBOX()))\n")
    r = run_isolated(code)
    assert r.returncode == 0, r.stdout + r.stderr
    short, sliced, fine = r.stdout.strip().splitlines()[-3:]
    assert short.startswith("raised ValueError") and "'out'" in short, short
    assert sliced.startswith("raised ValueError") and "'to'" in sliced, sliced
    assert fine == "returned 1", fine


def test_exports_take_the_header_names():
    import inspect
    import keyword
    import zarnmath as zm
    for e in zm.EXPORTS:
        names = [n + "_" if keyword.iskeyword(n) else n for n in e.argnames]
        assert list(inspect.signature(getattr(zm, e.name)).parameters) == names, e.name


@pytest.mark.parametrize("mode", ["null", "short", "nullable"])
@pytest.mark.parametrize("family", FAMILIES)
def test_every_pointer_of_a_family(mode, family):
    """null: every pointer an export needs, given None, raises TypeError; short: every array
    sized by the call's counts, one element short, raises ValueError; nullable: every pointer
    an export accepts as null, given None, reaches the library and returns."""
    r = run_isolated("", "argument_sweeps.py", mode, family)
    last = r.stdout.strip().splitlines()[-1:] or [""]
    assert r.returncode == 0 and last == ["done"], \
        f"ended with {r.returncode} after:\n{r.stdout[-2000:]}{r.stderr[-2000:]}"
