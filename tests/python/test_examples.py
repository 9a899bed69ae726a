"""The examples, run as a user runs them, on the real files."""
import os
import pathlib
import re
import subprocess
import sys

import pytest

from conftest import ROOT

EXAMPLES = ROOT / "python" / "examples"


def run_example(name, *args):
    env = dict(os.environ, PYTHONPATH=str(ROOT / "python"))
    r = subprocess.run([sys.executable, str(EXAMPLES / name), *map(str, args)],
                       capture_output=True, text=True, env=env, timeout=120)
    assert r.returncode == 0, r.stdout + r.stderr
    return r.stdout


def test_level_faces(openarena):
    out = run_example("level_faces.py", openarena("maps/oa_dm1.bsp"))
    visible = int(re.search(r"^(\d+) visible faces: ", out, re.M).group(1))
    faces = int(re.search(r"vertices, (\d+) faces", out).group(1))
    assert 0 < visible < faces
    assert re.search(r"^  face +\d+  polygon ", out, re.M)


def test_level_faces_from_a_chosen_entity(openarena):
    out = run_example("level_faces.py", openarena("maps/oa_dm2.bsp"), 3)
    assert "entity 3 at (" in out


def test_md3_animations(openarena):
    out = run_example("md3_animations.py", openarena("models/players/sarge"))
    assert re.search(r"^  LEGS_WALK +frames +\d+ to +\d+, looping \d+", out, re.M)
    assert re.search(r"^  TORSO_ATTACK +frames", out, re.M)
    assert "LEGS_WALK with TORSO_STAND selected: the legs start at frame" in out


def test_collide_and_slide():
    out = run_example("collide_and_slide.py", 60)
    last = re.findall(r"at \( *([\d.]+), *([\d.]+), *([\d.]+)\)", out)[-1]
    x, y, z = map(float, last)
    # Held by the east wall and the north wall, standing on the top of the ramp.
    assert (x, z) == pytest.approx((384, 384), abs=0.5) and y > 28 + 30
    assert "a further step of 50 east would touch the room" in out


def test_examples_unzip_openarena_files_without_the_tree_copy(monkeypatch):
    if not list(pathlib.Path("/usr/share/games/openarena/baseoa").glob("*.pk3")):
        pytest.skip("openarena-data is not installed")
    monkeypatch.syspath_prepend(str(EXAMPLES))
    import openarena_files
    monkeypatch.setattr(openarena_files, "TREE_DATA", pathlib.Path("/nonexistent"))
    level = openarena_files.find("maps/oa_dm1.bsp")
    player = openarena_files.find("models/players/sarge/")
    assert level.stat().st_size > 100_000 and (player / "animation.cfg").is_file()
    assert openarena_files.find("maps/no_such_level.bsp") is None
