"""The binding as a whole: every export, its types, the records' layouts, the library lookup and
the 32-bit Windows DLL's view of the same declarations."""
import ctypes
import os
import pathlib
import re
import struct
import subprocess
import sys

import pytest

from conftest import ROOT

DEF_DIR = ROOT / "mathlib" / "exports"


def def_names():
    names = set()
    for path in DEF_DIR.glob("*.def"):
        for line in path.read_text().splitlines():
            m = re.match(r'^\s*"?\??(\w+)', line)
            if m and not line.lstrip().startswith(";"):
                names.add(m.group(1))
    return names


def test_every_exported_name_is_bound(zm):
    names = {e.name for e in zm.EXPORTS}
    assert len(zm.EXPORTS) == len(names) == 338
    assert names == def_names()
    assert set(zm.library.functions) == names
    for e in zm.EXPORTS:
        fn = getattr(zm, e.name)
        assert fn.argtypes == e.argtypes and fn.restype is e.result, e.name
        assert len(e.argtypes) == len(e.argnames)
        assert e.doc.split("(")[0].endswith(e.name)


def test_second_names_are_the_same_routine(zm):
    assert zm.ALIASES == {"Vec3Dot": "VECTOR_DotProduct", "fCos": "FastCos", "fSin": "FastSin"}
    for second, first in zm.ALIASES.items():
        assert zm.library.address(second) == zm.library.address(first)


# Sizes the platform notes give for the records that cross the boundary, independent of the
# generated layout table.
@pytest.mark.parametrize("name,size", [
    ("VECTOR", 12), ("MATRIX", 64), ("POLYGON", 132), ("COLLISION_STATE", 124),
    ("CPUINFO", 112), ("RIGIDBODY2D", 556), ("OBB2D", 68), ("CAR", 332), ("BILLBOARD", 32),
    ("Q3BSP_TRACE", 44), ("ZARN_MD2_ANIMATION", 264), ("ZARN_MD3_ANIMATION", 272),
    ("ZARN_MD3_SKIN", 2556), ("ZARN_IMAGE", 32), ("FRUSTUM", 96), ("LITVERTEX", 28),
])
def test_record_sizes(zm, name, size):
    assert ctypes.sizeof(getattr(zm, name)) == size


def test_records_are_checked_against_the_header(zm):
    from zarnmath import _abi, _bindings
    _abi.check_layouts(vars(_bindings), _bindings.LAYOUTS)
    tampered = dict(_bindings.LAYOUTS)
    size, fields = tampered["CAR"]
    tampered["CAR"] = (size, tuple((n, o + 4 if n == "mass" else o, s) for n, o, s in fields))
    with pytest.raises(zm.LayoutError, match="CAR.mass"):
        _abi.check_layouts(vars(_bindings), tampered)


def test_records_compare_copy_and_unpack(zm):
    v = zm.VECTOR(1, 2, 3)
    w = v.copy()
    assert v == w and v is not w and tuple(w) == (1, 2, 3)
    w.z = 4
    assert v != w and repr(w) == "VECTOR(x=1, y=2, z=4)"


def _stack_bytes_32(argtype):
    if argtype in (ctypes.c_void_p, ctypes.c_char_p) or issubclass(argtype, ctypes._Pointer):
        return 4
    if argtype is ctypes.c_double:
        return 8
    return (ctypes.sizeof(argtype) + 3) // 4 * 4


def test_argument_types_match_the_dll_decorations(zm):
    """The .def file decorates each export with the bytes a 32-bit stdcall caller pushes; the
    ctypes argument types must add up to the same, or a Windows caller would unbalance the
    stack."""
    wrong = [e.name for e in zm.EXPORTS
             if sum(_stack_bytes_32(t) for t in e.argtypes) != e.stack32]
    assert not wrong


def pe_export_names(path):
    data = pathlib.Path(path).read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0"
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    export_rva = struct.unpack_from("<I", data, pe + 24 + 96)[0]  # PE32 data directory 0
    table = pe + 24 + optional
    spans = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)]

    def offset(rva):
        for vsize, vaddr, rawsize, rawptr in spans:
            if vaddr <= rva < vaddr + max(vsize, rawsize):
                return rva - vaddr + rawptr
        raise ValueError(hex(rva))

    d = offset(export_rva)
    count, names_rva = struct.unpack_from("<I", data, d + 24)[0], struct.unpack_from("<I", data, d + 32)[0]
    names = []
    for i in range(count):
        at = offset(struct.unpack_from("<I", data, offset(names_rva) + 4 * i)[0])
        names.append(data[at:data.index(b"\0", at)].decode())
    return names


def test_windows_dll_exports_what_the_binding_binds(zm):
    """No Windows Python runs here, so the package itself cannot load the DLL; this checks its
    export table against the names the package binds on 32-bit Windows."""
    build = pathlib.Path(os.environ.get("ZARN_BUILD_DIR", ROOT / "build/release"))
    dll = build.parent / "mingw32" / "mathlib" / "ZarnMathLIB.dll"
    if not dll.exists():
        pytest.skip(f"{dll} is not built (cmake --preset mingw32)")
    assert sorted(e.symbol32 for e in zm.EXPORTS) == sorted(pe_export_names(dll))


def run_python(code, **env):
    environment = dict(os.environ, PYTHONPATH=str(ROOT / "python"), **env)
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env=environment, timeout=60)


def test_tables_are_empty_until_InitMathLIB():
    r = run_python("import math, zarnmath as zm\n"
                   "print(zm.Fast_Sin2(math.pi / 2)); zm.InitMathLIB(); print(zm.Fast_Sin2(math.pi / 2))")
    assert r.returncode == 0, r.stderr
    assert r.stdout.split() == ["0.0", "1.0"]


def test_a_named_library_that_is_missing_is_reported():
    r = run_python("import zarnmath", ZARNMATH_LIBRARY="/nonexistent/libZarnMathLIB.so")
    assert r.returncode != 0
    assert "ZARNMATH_LIBRARY=/nonexistent/libZarnMathLIB.so names no file" in r.stderr


def test_help_shows_the_c_declaration(zm):
    assert zm.GetQ3BSP_Faces2.__doc__.startswith(
        "int32_t GetQ3BSP_Faces2(const VECTOR* camera, const FRUSTUM* frustum, int32_t* faces,")
    assert "each face reported once" in " ".join(zm.GetQ3BSP_Faces2.__doc__.split())
