"""ZarnMathLIB from Python: every export of the library, bound with ctypes.

    import zarnmath as zm
    zm.InitMathLIB()                      # builds the sine and square-root tables
    v = zm.VECTOR(3, 4, 0)
    print(zm.Vec3Length(v))               # 5.0: records pass by reference, like in C

Every one of the library's 338 exports is a function of this module under its exported name,
with the argument and result types of the C header (help(zm.GetQ3BSP_Faces2) shows the C
declaration and its documentation); each checks its pointer arguments first (None where the
export needs a pointer, arrays shorter than the call's count: see _checked.py and the README).
Records are ctypes structures of the same names (VECTOR,
MATRIX, Q3BSP_FACE, ...), packed exactly like the header's; their sizes and field offsets are
compared with what the C compiler measured on the header when this package is imported.
Callback types (ZarnQ3FaceProc, ...) wrap Python functions; exports take the address of a
variable holding one, as in C: `proc = zm.ZarnQ3FaceProc(fn); zm.GetQ3BSP_Process2(cam, fr,
ctypes.byref(proc), None)`.

Conveniences on top: array() and as_numpy() for (address, count) arrays, look_at(),
perspective() and frustum() for the view, and loaders that return Python objects: Level (Quake
III BSP), MD2Model, MS3DModel, Player (MD3) and decode_tga().

Which library file is loaded is told in zarnmath._library (ZARNMATH_LIBRARY names one
explicitly); `zarnmath.library.path` is the one in use.
"""
from __future__ import annotations

from . import _bindings
from ._abi import Export, LayoutError, Record
from ._library import ENVIRONMENT_VARIABLE, LibraryNotFound
from ._loaded import checked as _checked_exports, library

# Records, callback types and constants, under the header's names.
_DECLARATIONS = {name: value for name, value in vars(_bindings).items()
                 if not name.startswith("_") and name not in ("ctypes", "FUNCTYPE", "Export", "Pointer",
                                                               "Record", "LAYOUTS", "EXPORTS",
                                                               "ALIASES")}
globals().update(_DECLARATIONS)
# The exports, under their exported names, each checking its arguments.
globals().update(_checked_exports)

EXPORTS = _bindings.EXPORTS
LAYOUTS = _bindings.LAYOUTS
ALIASES = _bindings.ALIASES

from .arrays import array, as_numpy, numpy_dtype  # noqa: E402
from .image import Image, decode_tga  # noqa: E402
from .level import Level  # noqa: E402
from .models import MD2Model, ModelError, ModelFileNotFound, MS3DModel  # noqa: E402
from .players import Animation, Player  # noqa: E402
from .view import frustum, look_at, perspective  # noqa: E402

__version__ = "1.0.0"

__all__ = sorted(
    list(_DECLARATIONS) + list(library.functions) +
    ["EXPORTS", "LAYOUTS", "ALIASES", "Export", "Record", "LayoutError", "LibraryNotFound",
     "ENVIRONMENT_VARIABLE", "library", "array", "as_numpy", "numpy_dtype", "Image",
     "decode_tga", "Level", "MD2Model", "MS3DModel", "ModelError", "ModelFileNotFound",
     "Animation", "Player", "frustum", "look_at",
     "perspective"])
