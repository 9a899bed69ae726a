"""The library this process uses: records checked, library found, every export bound and
wrapped in its argument checks."""
from __future__ import annotations

import types

from . import _bindings
from ._abi import check_layouts
from ._checked import wrap
from ._library import Library, find_library

check_layouts(vars(_bindings), _bindings.LAYOUTS)

library = Library(find_library(), _bindings.EXPORTS, _bindings.ALIASES)

# The bound exports by name, for the convenience modules (zarnmath.F.GetQ3BSP_Faces2(...)),
# which pass only arguments they made themselves.
F = types.SimpleNamespace(**library.functions)

# The exports as the package offers them: each checks its arguments first (see _checked.py).
checked = {e.name: wrap(e, library.functions[e.name]) for e in _bindings.EXPORTS}
