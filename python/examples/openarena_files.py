"""Where the examples find OpenArena's levels and players: a folder given on the command line,
the tree's build/testdata/openarena (made by ./run test), or Debian's openarena-data archives,
from which the needed files are unzipped into a temporary folder."""
from __future__ import annotations

import atexit
import glob
import pathlib
import shutil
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
