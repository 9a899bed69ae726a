"""Arrays for the exports that take (address of the first element, count).

`array(VECTOR, ...)` builds a ctypes array from a count, a sequence or a numpy array; it can be
passed wherever an export takes a VECTOR*. `as_numpy(...)` shows a ctypes array (or a record) to
numpy without copying. numpy is optional: everything but the numpy forms works without it.
"""
from __future__ import annotations

import ctypes
from typing import Any

__all__ = ["array", "as_numpy", "numpy_dtype"]


def _numpy():
    try:
        import numpy
    except ImportError:  # optional
        return None
    return numpy


def _scalar_dtype(ctype) -> Any:
    np = _numpy()
    if ctype is ctypes.c_char:
        return np.dtype("S1")
    return np.dtype(ctype)


def numpy_dtype(ctype) -> Any:
    """The numpy dtype with ctype's exact layout (packed records keep their offsets)."""
    np = _numpy()
    if np is None:
        raise ImportError("numpy is not installed (Debian: python3-numpy)")
    if issubclass(ctype, ctypes.Array):
        shape = []
        while issubclass(ctype, ctypes.Array):
            shape.append(ctype._length_)
            ctype = ctype._type_
        return np.dtype((numpy_dtype(ctype), tuple(shape)))
    if issubclass(ctype, ctypes.Structure):
        names, formats, offsets = [], [], []
        for name, ftype, *_ in ctype._fields_:
            names.append(name)
            formats.append(numpy_dtype(ftype))
            offsets.append(getattr(ctype, name).offset)
        return np.dtype({"names": names, "formats": formats, "offsets": offsets,
                         "itemsize": ctypes.sizeof(ctype)})
    return _scalar_dtype(ctype)


def _float_fields(ctype) -> int | None:
    """The number of floats when ctype is made of floats only (VECTOR, MATRIX, ZARN_VERTEX...)."""
    if ctype is ctypes.c_float:
        return 1
    if issubclass(ctype, ctypes.Array):
        inner = _float_fields(ctype._type_)
        return None if inner is None else inner * ctype._length_
    if issubclass(ctype, ctypes.Structure):
        total = 0
        for _, ftype, *_ in ctype._fields_:
            inner = _float_fields(ftype)
            if inner is None:
                return None
            total += inner
        return total
    return None


def _from_numpy(ctype, a):
    np = _numpy()
    size = ctypes.sizeof(ctype)
    floats = _float_fields(ctype) if issubclass(ctype, ctypes.Structure) else None
    if floats is not None and a.dtype.fields is None:
        # Plain numbers: one row per record, e.g. shape (n, 3) for VECTOR, or a flat run.
        rows = a.ndim >= 1 and a.shape[-1] == floats
        flat = a.ndim == 1 and a.size % floats == 0
        if not (rows or flat):
            raise ValueError(f"{ctype.__name__} takes rows of {floats} numbers, "
                             f"not an array of shape {a.shape}")
        target = np.dtype(np.float32)
    elif issubclass(ctype, ctypes.Structure):
        target = numpy_dtype(ctype)
    else:
        target = _scalar_dtype(ctype)
    if a.dtype == target and a.flags.c_contiguous and a.flags.writeable:
        shared = a
    else:
        shared = np.ascontiguousarray(a, dtype=target)
    if shared.nbytes % size:
        raise ValueError(f"{shared.nbytes} bytes is no whole number of {ctype.__name__} "
                         f"({size} bytes each)")
    # The ctypes array keeps the numpy buffer alive, and writes by the library show in both.
    return (ctype * (shared.nbytes // size)).from_buffer(shared)


def array(ctype, items: Any = 0):
    """A ctypes array of `ctype` records or scalars.

    items may be:
    - an int: that many zeroed elements;
    - a numpy array: rows of numbers for a record made of floats (shape (n, 3) for VECTOR,
      (n, 10) for ZARN_VERTEX2), or a structured array of numpy_dtype(ctype), or numbers for a
      scalar type. A C-contiguous, writable array of the exact dtype is shared, not copied, so
      what the library writes shows in it; any other array is converted into a new buffer;
    - bytes, bytearray or memoryview holding whole elements (copied);
    - any other iterable of elements: records, tuples of field values, dicts of fields, or
      numbers.
    """
    if isinstance(items, int):
        if items < 0:
            raise ValueError("an array cannot have a negative length")
        return (ctype * items)()
    np = _numpy()
    if np is not None and isinstance(items, np.ndarray):
        return _from_numpy(ctype, items)
    if isinstance(items, (bytes, bytearray, memoryview)):
        data = memoryview(items).cast("B")
        size = ctypes.sizeof(ctype)
        if len(data) % size:
            raise ValueError(f"{len(data)} bytes is no whole number of {ctype.__name__}")
        return (ctype * (len(data) // size)).from_buffer_copy(data)
    items = list(items)
    out = (ctype * len(items))()
    is_record = issubclass(ctype, ctypes.Structure)
    for i, item in enumerate(items):
        if isinstance(item, ctype) or not is_record:
            out[i] = item
        elif isinstance(item, dict):
            out[i] = ctype(**item)
        else:
            out[i] = ctype(*item)
    return out


def as_numpy(data):
    """A numpy view (no copy) of a ctypes array or record: rows of float32 for records made of
    floats (a VECTOR array becomes shape (n, 3)), a structured array for other records, plain
    numbers for scalar arrays. Changing the view changes the ctypes data."""
    np = _numpy()
    if np is None:
        raise ImportError("numpy is not installed (Debian: python3-numpy)")
    if isinstance(data, ctypes.Array):
        ctype, count = data._type_, len(data)
    elif isinstance(data, ctypes.Structure):
        ctype, count = type(data), 1
    else:
        raise TypeError("as_numpy takes a ctypes array or record")
    floats = _float_fields(ctype) if issubclass(ctype, ctypes.Structure) else None
    if floats is not None:
        return np.frombuffer(data, dtype=np.float32).reshape(count, floats)
    if issubclass(ctype, ctypes.Structure):
        return np.frombuffer(data, dtype=numpy_dtype(ctype), count=count)
    return np.frombuffer(data, dtype=numpy_dtype(ctype))
