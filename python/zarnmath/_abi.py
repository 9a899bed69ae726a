"""What the generated declarations build on: the record base class, the callback factory, the
export description and the layout check."""
from __future__ import annotations

import ctypes
import sys
from typing import Any, NamedTuple

# The 32-bit Windows DLL uses the standard Windows calling convention for its exports and for the
# engine routines it calls back; every other build uses the platform's C convention.
STDCALL = sys.platform == "win32" and ctypes.sizeof(ctypes.c_void_p) == 4
FUNCTYPE = ctypes.WINFUNCTYPE if STDCALL else ctypes.CFUNCTYPE  # type: ignore[attr-defined]


class Record(ctypes.Structure):
    """Base of every record that crosses the library's exports.

    Records are packed little-endian structures, passed by reference: give the record itself
    (or an array of records) where an export takes its address. They compare equal when their
    bytes are equal, iterate over their field values (so `x, y, z = vector` works) and print
    their fields."""

    _pack_ = 1

    def __iter__(self):
        for name, *_ in self._fields_:
            yield getattr(self, name)

    def __eq__(self, other: object) -> bool:
        if type(other) is not type(self):
            return NotImplemented
        return bytes(self) == bytes(other)  # type: ignore[arg-type]

    __hash__ = None  # type: ignore[assignment]  # mutable, like the C record

    def __repr__(self) -> str:
        def show(value: Any) -> str:
            if isinstance(value, ctypes.Array):
                return "[" + ", ".join(show(v) for v in value) + "]"
            if isinstance(value, float):
                return f"{value:g}"
            return repr(value)
        fields = ", ".join(f"{name}={show(getattr(self, name))}" for name, *_ in self._fields_)
        return f"{type(self).__name__}({fields})"

    def copy(self):
        """An independent copy of the record."""
        return type(self).from_buffer_copy(self)


class Pointer(NamedTuple):
    """What one pointer parameter of an export points to."""
    name: str
    need: Any          # elements the export touches there: a Python expression over the
    #                    export's parameters, or None when the arguments do not tell
    nullable: bool     # the export accepts a null pointer there
    const: bool        # the export only reads it


class Export(NamedTuple):
    """One export as the header declares it."""
    name: str
    family: str        # the header file under ZarnMathLIB/ that declares it
    section: str       # the section of that header, '' when it has none
    result: Any        # ctypes result type (None for void)
    argtypes: tuple
    argnames: tuple
    symbol32: str      # the name the 32-bit Windows DLL exports it under
    stack32: int       # bytes of arguments a 32-bit stdcall caller pushes
    doc: str           # C signature and the header's comment
    pointers: tuple = ()  # a Pointer per pointer parameter, in parameter order


class LayoutError(ImportError):
    pass


def check_layouts(namespace: dict, layouts: dict) -> None:
    """Compares every ctypes record with the sizes and offsets the C compiler measured on the
    header; a difference would make every call that passes the record read or write the wrong
    bytes, so it stops the import."""
    problems = []
    for name, (size, fields) in layouts.items():
        record = namespace[name]
        if ctypes.sizeof(record) != size:
            problems.append(f"{name}: {ctypes.sizeof(record)} bytes, the header says {size}")
        for field, offset, fsize in fields:
            desc = getattr(record, field)
            if (desc.offset, desc.size) != (offset, fsize):
                problems.append(f"{name}.{field}: offset {desc.offset} size {desc.size}, "
                                f"the header says offset {offset} size {fsize}")
    if problems:
        raise LayoutError("zarnmath records differ from the C header:\n  " + "\n  ".join(problems))
