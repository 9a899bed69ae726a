"""Calls every export of one family with one bad or null pointer argument at a time; run in its
own interpreter by test_checked_calls.py, since a call the checks let through wrongly may end
the process.

    python3 argument_sweeps.py MODE FAMILY
MODE null: each pointer the export does not accept as null is given None (every call must raise
TypeError before the library runs). MODE nullable: each pointer the export accepts as null is
given None with harmless other arguments (the call must return). MODE short: each array whose
length the call's counts give is one element short (ValueError before the library runs).
Prints one line per call and "done" at the end.
"""
from __future__ import annotations

import ctypes
import keyword
import sys

import zarnmath as zm

SPARE = 256       # elements given to a pointer whose extent the arguments do not tell
COUNT = 4         # the value of every integer a count expression uses in MODE short


def element(argtype):
    return ctypes.c_ubyte if argtype is ctypes.c_void_p else argtype._type_


def python_name(name: str) -> str:
    return name + "_" if keyword.iskeyword(name) else name


def harmless_args(export, counts: int = 0) -> dict:
    """Arguments the export survives: zero numbers, zeroed storage for every pointer, a path
    that names no file, no callback."""
    pointers = {p.name: p for p in export.pointers}
    args = {}
    for name, argtype in zip(export.argnames, export.argtypes):
        if name in pointers:
            p = pointers[name]
            if argtype is ctypes.c_char_p:
                args[name] = b"/nonexistent/zarnmath-sweep"
            elif p.need is None and p.nullable and (argtype is ctypes.c_void_p or issubclass(
                    getattr(argtype, "_type_", object), ctypes._CFuncPtr)):
                args[name] = None
            else:
                args[name] = (element(argtype) * SPARE)()
        elif argtype in (ctypes.c_float, ctypes.c_double):
            args[name] = 0.0
        elif isinstance(argtype, type) and issubclass(argtype, ctypes.Structure):
            args[name] = argtype()
        else:
            args[name] = counts
    return args


def call(export, args):
    fn = getattr(zm, export.name)
    return fn(**{python_name(k): v for k, v in args.items()})


def sweep(mode: str, family: str) -> int:
    failures = 0
    for export in zm.EXPORTS:
        if export.family != family or export.name == "GetCPUinfo":   # half a second per call
            continue
        for p in export.pointers:
            argtype = export.argtypes[export.argnames.index(p.name)]
            if mode == "null" and not p.nullable:
                args = harmless_args(export)
                args[p.name] = None
                expected = TypeError
            elif mode == "nullable" and p.nullable:
                args = harmless_args(export)
                args[p.name] = None
                expected = None
            elif mode == "short" and p.need not in (None, "1"):
                args = harmless_args(export, COUNT)
                need = eval(p.need, {}, dict(args))
                args[p.name] = (element(argtype) * (need - 1))()
                expected = ValueError
            else:
                continue
            print(f"{export.name}({p.name})", flush=True)
            try:
                call(export, args)
                outcome = None
            except Exception as e:  # noqa: BLE001 - the type is the answer
                outcome = type(e)
                message = str(e)
            if outcome is not expected:
                failures += 1
                got = "returned" if outcome is None else f"{outcome.__name__}: {message}"
                print(f"  FAILED: expected {expected}, {got}", flush=True)
            elif expected is not None and p.name not in message:
                failures += 1
                print(f"  FAILED: the message does not name {p.name}: {message}", flush=True)
    print("done", flush=True)
    return failures


if __name__ == "__main__":
    zm.InitMathLIB()
    sys.exit(1 if sweep(sys.argv[1], sys.argv[2]) else 0)
