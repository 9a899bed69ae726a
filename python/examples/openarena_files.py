"""Where the examples find OpenArena's levels and players: a folder given on the command line,
the tree's build/testdata/openarena (made by ./run test), or Debian's openarena-data archives,
from which the needed files are unzipped into a temporary folder."""
from __future__ import annotations

import atexit
import glob
import pathlib
import shutil
import sys
import tempfile
import zipfile

TREE_DATA = pathlib.Path(__file__).resolve().parents[2] / "build" / "testdata" / "openarena"
DEBIAN_ARCHIVES = ("/usr/share/games/openarena/baseoa/*.pk3",
                   "/usr/share/games/openarena/missionpack/*.pk3")


def find(relative: str) -> pathlib.Path | None:
    """The path of `relative` (a file, or a folder ending in '/') under OpenArena's data."""
    local = TREE_DATA / relative
    if local.exists():
        return local
    archives = sorted(p for pattern in DEBIAN_ARCHIVES for p in glob.glob(pattern))
    if not archives:
        return None
    target = pathlib.Path(tempfile.mkdtemp(prefix="zarnmath-example-"))
    atexit.register(shutil.rmtree, target, ignore_errors=True)
    for archive in archives:  # later archives patch earlier ones
        with zipfile.ZipFile(archive) as z:
            for name in z.namelist():
                if name == relative or (relative.endswith("/") and name.startswith(relative)):
                    z.extract(name, target)
    found = target / relative
    return found if found.exists() else None


def path_argument(relative: str, what: str) -> str:
    """The path given as the first argument, else OpenArena's `relative`; ends the program with
    a message when there is neither."""
    if len(sys.argv) > 1:
        return sys.argv[1]
    found = find(relative)
    if found is None:
        sys.exit(f"no {what} given and OpenArena's data is not installed (openarena-data)")
    return str(found)
