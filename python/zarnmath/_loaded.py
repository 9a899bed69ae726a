"""The library this process uses: records checked, library found and every export bound."""
from __future__ import annotations

import types

from . import _bindings
from ._abi import check_layouts
from ._library import Library, find_library

check_layouts(vars(_bindings), _bindings.LAYOUTS)

library = Library(find_library(), _bindings.EXPORTS, _bindings.ALIASES)

# The bound exports by name, for the convenience modules (zarnmath.F.GetQ3BSP_Faces2(...)).
F = types.SimpleNamespace(**library.functions)
