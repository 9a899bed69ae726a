"""The exports as Python functions that check their arguments before the library sees them.

ctypes alone lets a call through that the library cannot survive: a None record pointer becomes a
null pointer, an array shorter than the count passed with it is read or written past its end,
extra positional arguments are dropped without a word. Each export is therefore wrapped in a
function with the header's parameter names (so a wrong number of arguments is a TypeError and
keyword arguments work) which, for every pointer parameter (see Pointer in _abi.py):
- refuses None, and a null raw address, where the export does not accept a null pointer;
- measures what it can (ctypes records, arrays and views into them, byref() of one, numpy
  arrays, bytes and bytearray, Python sequences it converts) and refuses an argument that holds
  fewer elements than the call touches;
- converts what ctypes would refuse: a numpy array to a ctypes array over the same memory (a copy
  only for a parameter the export only reads), a bytearray to a ctypes array over it, bytes and
  sequences to a new array (for read-only parameters), an int or ctypes.c_void_p to a pointer.
A raw address (an int, ctypes.c_void_p, a ctypes pointer) cannot be measured: what it points to
is the caller's responsibility.

The wrappers are compiled from generated source, one per export, so a call with records of the
exact type costs one Python call and a type comparison per pointer on top of ctypes.
"""
from __future__ import annotations

import ctypes
import keyword
import operator
import os
from typing import Any

from ._abi import Export

_CData = ctypes.c_int.__mro__[-2]        # the base of every ctypes instance
_CArgObject = type(ctypes.byref(ctypes.c_int()))
_NUMBERS = (int, float)


def _int(value: Any) -> Any:
    """An integer argument as int (a ctypes integer or numpy integer), or the value unchanged
    when it is none: ctypes then reports it as before."""
    if isinstance(value, ctypes._SimpleCData) and isinstance(value.value, int):
        return value.value
    try:
        return operator.index(value)
    except TypeError:
        return value


def _extent(obj) -> int:
    """Bytes from obj's address to the end of the memory it lies in: a record or array taken
    from a larger array is followed by the rest of it."""
    root = obj._b_base_
    if root is None:
        return ctypes.sizeof(obj)
    while root._b_base_ is not None:
        root = root._b_base_
    return ctypes.addressof(root) + ctypes.sizeof(root) - ctypes.addressof(obj)


def _numpy_array(value) -> bool:
    return type(value).__module__ == "numpy" and hasattr(value, "__array_interface__")


def _path(value):
    """A path parameter: bytes as in C; str and path objects are encoded as the file system
    does."""
    if isinstance(value, (str, os.PathLike)):
        return os.fsencode(value)
    return value


class Param:
    """One pointer parameter of one export and how its argument is taken."""

    def __init__(self, export: Export, index: int, need: str | None, nullable: bool,
                 const: bool):
        self.export = export.name
        self.name = export.argnames[index]
        self.argtype = export.argtypes[index]
        self.raw = self.argtype is ctypes.c_void_p
        self.element = ctypes.c_ubyte if self.raw else self.argtype._type_
        self.size = ctypes.sizeof(self.element)
        self.expr = need
        self.nullable = nullable
        self.const = const
        # Classes of arguments measured before by their class alone: this element type's
        # arrays (which hold at least their class's length) -> that length. The wrapper looks
        # here first, so a call with a plain ctypes array skips take().
        self.lengths: dict[type, int] = {}

    def _where(self) -> str:
        return f"{self.export}(): argument {self.name!r}"

    def _short(self, have: int, need: int):
        what = "bytes" if self.raw else self.element.__name__
        detail = "" if self.expr in (None, str(need)) else f" ({self.expr})"
        return ValueError(f"{self._where()} holds {have} {what}, the call uses {need}{detail}")

    def _null(self):
        what = "bytes" if self.raw else f"a {self.element.__name__}"
        return TypeError(f"{self._where()} is None (a null pointer), the export needs {what} "
                         "there")

    def _copy_refused(self, value):
        return TypeError(f"{self._where()}: the export may write there, so a converted copy of "
                         f"a {type(value).__name__} would not receive it; pass storage it can "
                         f"share (zarnmath.array({self.element.__name__}, ...), a bytearray, a "
                         "writable numpy array of the exact layout)")

    def _check(self, have_bytes: int, need) -> None:
        if need.__class__ is int and need > 0 and have_bytes < need * self.size:
            raise self._short(have_bytes // self.size, need)

    def _remember(self, cls: type, length: int) -> None:
        if len(self.lengths) < 256:
            self.lengths[cls] = length

    def take(self, value, need):
        """The argument to hand to ctypes, or an exception when it cannot be right. need is
        the element count the call uses (None or a non-integer: unknown)."""
        if value is None:
            if self.nullable:
                return None
            raise self._null()
        if isinstance(value, _CData):
            if isinstance(value, ctypes._Pointer) or isinstance(value, ctypes.c_void_p):
                if not value and not self.nullable:   # a null raw address
                    raise self._null()
                if isinstance(value, ctypes.c_void_p) and not self.raw:
                    return ctypes.cast(value, self.argtype)
                return value
            cls = value.__class__
            if cls is self.element:
                self._remember(cls, 1)
            elif isinstance(value, ctypes.Array) and value._type_ is self.element:
                self._remember(cls, cls._length_)
            if self.raw or isinstance(value, self.element) or (
                    isinstance(value, ctypes.Array) and issubclass(value._type_, self.element)):
                self._check(_extent(value), need)
            return value   # ctypes itself refuses a record or array of another type
        if value.__class__ is _CArgObject:   # byref(obj): obj is measured
            obj = value._obj
            if isinstance(obj, _CData):
                self._check(_extent(obj), need)
            return value
        if isinstance(value, int) and not isinstance(value, bool):   # a raw address
            if value == 0 and not self.nullable:
                raise self._null()
            return value if self.raw else ctypes.cast(value, self.argtype)
        if _numpy_array(value):
            return self._from_numpy(value, need)
        if isinstance(value, (bytes, bytearray, memoryview)):
            return self._from_buffer(value, need)
        if isinstance(value, (str, os.PathLike)):
            return value   # not an array: ctypes reports the type
        try:
            items = list(value)
        except TypeError:
            return value   # not an array: ctypes reports the type
        if not self.const:
            raise self._copy_refused(value)
        return self._from_sequence(items, need)

    def _from_numpy(self, value, need):
        from .arrays import array
        if self.raw:
            if not value.flags.c_contiguous:
                raise ValueError(f"{self._where()}: a numpy array here must be C-contiguous")
            self._check(value.nbytes, need)
            return ctypes.c_void_p(value.__array_interface__["data"][0])
        converted = array(self.element, value)
        shared = ctypes.addressof(converted) == value.__array_interface__["data"][0]
        if not shared and not self.const:
            raise self._copy_refused(value)
        self._check(ctypes.sizeof(converted), need)
        return converted

    def _from_buffer(self, value, need):
        view = memoryview(value).cast("B")
        self._check(view.nbytes, need)
        count = view.nbytes // self.size
        if not view.readonly:
            return (self.element * count).from_buffer(view)
        if not self.const:
            raise self._copy_refused(value)
        return (self.element * count).from_buffer_copy(view[:count * self.size])

    def _from_sequence(self, items, need):
        from .arrays import array
        element = self.element
        if (issubclass(element, ctypes.Structure) and items and
                all(isinstance(i, _NUMBERS) for i in items)):
            converted = element(*items)   # one record from its field values: (x, y, z)
        else:
            converted = array(element, items)
        self._check(ctypes.sizeof(converted), need)
        return converted


def _names_used(expr: str) -> tuple[str, ...]:
    return compile(expr, "<need>", "eval").co_names


def wrap(export: Export, function) -> Any:
    """The checking function for one export around its bound ctypes function."""
    names = list(export.argnames)
    # Python words among the header's names (in, from) take a trailing underscore.
    python_names = [n + "_" if keyword.iskeyword(n) else n for n in names]
    namespace: dict[str, Any] = {"_f": function, "_int": _int, "_path": _path, "_bytes": bytes}
    body: list[str] = []
    counts: list[str] = []
    for ptr in export.pointers:
        if ptr.need not in (None, "1"):
            counts += [n for n in _names_used(ptr.need) if n not in counts]
    for name in counts:   # ctypes integers in counts become ints, so the sizes can be computed
        body.append(f"    if {name}.__class__ is not int: {name} = _int({name})")
    for i, ptr in enumerate(export.pointers):
        index = names.index(ptr.name)
        argtype = export.argtypes[index]
        a = python_names[index]
        if argtype is ctypes.c_char_p:
            if not ptr.nullable:
                raise AssertionError(f"{export.name}: a path that cannot be null")
            body.append(f"    if {a}.__class__ is not _bytes and {a} is not None: "
                        f"{a} = _path({a})")
            continue
        if ptr.need is None and ptr.nullable and (
                argtype is ctypes.c_void_p or not hasattr(argtype, "_type_") or
                issubclass(getattr(argtype, "_type_", object), ctypes._CFuncPtr)):
            continue   # unused void* and callbacks: ctypes takes them as they are
        param = Param(export, index, ptr.need, ptr.nullable, ptr.const)
        namespace[f"_p{i}"] = param
        if ptr.need == "1" and not param.raw:
            namespace[f"_t{i}"] = param.element
            body.append(f"    if {a}.__class__ is not _t{i}: {a} = _p{i}.take({a}, 1)")
        elif ptr.need is None:
            body.append(f"    {a} = _p{i}.take({a}, None)")
        else:
            namespace[f"_l{i}"] = param.lengths
            body += ["    try:",
                     f"        _n = {ptr.need}",
                     "    except TypeError:",
                     "        _n = None",
                     f"    if _n.__class__ is not int or _l{i}.get({a}.__class__, -1) < _n:",
                     f"        {a} = _p{i}.take({a}, _n)"]
    args = ", ".join(python_names)
    source = "\n".join([f"def {export.name}({args}):", *body, f"    return _f({args})", ""])
    exec(compile(source, f"<zarnmath {export.name}>", "exec"), namespace)
    wrapper = namespace[export.name]
    wrapper.__doc__ = export.doc
    wrapper.__qualname__ = export.name
    wrapper.__module__ = "zarnmath"
    # The bare ctypes function; not __wrapped__, which help() would show instead.
    wrapper.unchecked = function
    wrapper.argtypes = export.argtypes
    wrapper.restype = export.result
    return wrapper
