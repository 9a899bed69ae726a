"""Installing the package as a user does: cmake --install into a prefix, and pip into a
virtual environment without a package index (Debian refuses pip installs into its own Python,
PEP 668, so a venv with the system's site packages stands for it)."""
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

from conftest import ROOT

BUILD = os.environ.get("ZARN_BUILD_DIR")
CHECK = "import zarnmath; print(zarnmath.library.path); print(zarnmath.fSqrt(9.0))"


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("ZARNMATH_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH")}
    env.update(extra)
    return env


@pytest.mark.skipif(not BUILD, reason="needs the build folder (ZARN_BUILD_DIR)")
def test_cmake_install_finds_the_installed_library(tmp_path):
    prefix = tmp_path / "prefix"
    for component in ("Unspecified", "python"):
        subprocess.run(["cmake", "--install", BUILD, "--prefix", str(prefix), "--component",
                        component], check=True, capture_output=True)
    package = next(prefix.glob("lib/python3*/*-packages/zarnmath/__init__.py")).parent
    r = subprocess.run([sys.executable, "-c", CHECK], capture_output=True, text=True, cwd=tmp_path,
                       env=clean_env(PYTHONPATH=str(package.parent)))
    assert r.returncode == 0, r.stderr
    loaded, root = r.stdout.split()
    assert pathlib.Path(loaded) == prefix / "lib" / "libZarnMathLIB.so.1" and root == "3.0"


def test_pip_install_without_an_index(tmp_path):
    pytest.importorskip("setuptools")
    if shutil.which("cmake") is None or not pathlib.Path("/usr/bin/python3").exists():
        pytest.skip("needs Debian's python3")
    # pip builds in the source folder; a copy keeps the tree clean.
    source = tmp_path / "src"
    shutil.copytree(ROOT / "python", source, ignore=shutil.ignore_patterns(
        "__pycache__", "build", "*.egg-info", "_location.py"))
    venv = tmp_path / "venv"
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv)],
                   check=True, capture_output=True)
    r = subprocess.run([str(venv / "bin" / "python"), "-m", "pip", "install", "--no-build-isolation",
                        "--no-index", "--disable-pip-version-check", str(source)],
                       capture_output=True, text=True, env=clean_env(PIP_NO_INDEX="1"))
    assert r.returncode == 0, r.stdout + r.stderr
    library = os.environ.get("ZARNMATH_LIBRARY") or str(ROOT / "build/release/mathlib/libZarnMathLIB.so")
    r = subprocess.run([str(venv / "bin" / "python"), "-c", CHECK + "; print(zarnmath.__file__)"],
                       capture_output=True, text=True, cwd=tmp_path,
                       env=clean_env(ZARNMATH_LIBRARY=library))
    assert r.returncode == 0, r.stderr
    loaded, root, package = r.stdout.split()
    assert loaded == library and root == "3.0"
    assert pathlib.Path(package).is_relative_to(venv)
    assert not (ROOT / "python" / "build").exists()
