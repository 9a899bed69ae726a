"""Finding the shared library and binding its exports by name.

The library is looked for, in this order:
1. the file named by the environment variable ZARNMATH_LIBRARY (nothing else is tried when it is
   set, so a wrong path is reported instead of quietly loading another copy);
2. the library installed beside this package by `cmake --install` (recorded in _location.py);
3. when the package is used from a ZarnX source tree (PYTHONPATH=<tree>/python), the library
   built there by `./run` or `cmake --build --preset release` (build/release, then build/debug);
4. the system's loader: `libZarnMathLIB.so.1` on Linux (an installed copy on the loader's path),
   `ZarnMathLIB.dll` on Windows.
"""
from __future__ import annotations

import ctypes
import ctypes.util
import os
import pathlib
import sys

from ._abi import STDCALL, Export

ENVIRONMENT_VARIABLE = "ZARNMATH_LIBRARY"
_PACKAGE_DIR = pathlib.Path(__file__).resolve().parent

if sys.platform == "win32":
    _FILE_NAMES = ("ZarnMathLIB.dll",)
elif sys.platform == "darwin":
    _FILE_NAMES = ("libZarnMathLIB.dylib",)
else:
    _FILE_NAMES = ("libZarnMathLIB.so", "libZarnMathLIB.so.1")


class LibraryNotFound(ImportError):
    pass


def _installed_location() -> pathlib.Path | None:
    try:
        from . import _location  # written by cmake --install
    except ImportError:
        return None
    return pathlib.Path(os.path.normpath(_PACKAGE_DIR / _location.LIBRARY))


def _source_tree_candidates() -> list[pathlib.Path]:
    tree = _PACKAGE_DIR.parent.parent
    if not (tree / "mathlib" / "include" / "ZarnMathLIB.h").is_file():
        return []
    return [tree / "build" / preset / "mathlib" / name
            for preset in ("release", "debug") for name in _FILE_NAMES]


def find_library() -> str:
    """The path (or loader name) of the library that `import zarnmath` loads."""
    chosen = os.environ.get(ENVIRONMENT_VARIABLE)
    if chosen:
        if not os.path.isfile(chosen):
            raise LibraryNotFound(f"{ENVIRONMENT_VARIABLE}={chosen} names no file")
        return chosen
    installed = _installed_location()
    if installed is not None and installed.is_file():
        return str(installed)
    for candidate in _source_tree_candidates():
        if candidate.is_file():
            return str(candidate)
    if sys.platform == "win32":
        return _FILE_NAMES[0]
    found = ctypes.util.find_library("ZarnMathLIB")
    return found or _FILE_NAMES[-1]


class Library:
    """The library loaded from one file, with every export bound by name.

    `functions` maps each export name to its ctypes function, whose argtypes and restype are the
    header's; `path` is what was loaded. Binding fails with AttributeError when the file lacks an
    export the header declares."""

    def __init__(self, path: str, exports: tuple[Export, ...], aliases: dict[str, str]):
        loader = ctypes.WinDLL if STDCALL else ctypes.CDLL  # type: ignore[attr-defined]
        try:
            self.dll = loader(path)
        except OSError as e:
            raise LibraryNotFound(
                f"cannot load ZarnMathLIB ({e}); build it with ./run, install it with "
                f"cmake --install, or name the file in {ENVIRONMENT_VARIABLE}") from None
        self.path = path
        self.exports = {e.name: e for e in exports}
        self.aliases = dict(aliases)
        self.functions = {}
        for e in exports:
            fn = self.dll[e.symbol32 if STDCALL else e.name]
            fn.argtypes = e.argtypes
            fn.restype = e.result
            fn.__doc__ = e.doc
            self.functions[e.name] = fn

    def address(self, name: str) -> int:
        """The address the export's name resolves to (a second name gives its routine's)."""
        export = self.exports[name]
        return ctypes.cast(self.dll[export.symbol32 if STDCALL else name], ctypes.c_void_p).value
