#!/usr/bin/python3
"""Generates the ctypes declarations of the Python package from the public header.

    /usr/bin/python3 tools/gen_python_bindings.py            # rewrites python/zarnmath/_bindings.py
    /usr/bin/python3 tools/gen_python_bindings.py --check    # exit 1 (with a diff) when it differs

The header is read by tools/zarn_header.py. Two independent sources check that reading before
anything is written:
- the C compiler: a probe that includes the real header asserts that every export and callback
  has exactly the type the generator understood, and prints the size and offset of every record
  field, which the package compares with its ctypes records at import;
- the module-definition files (mathlib/exports/*.def): the same export names, and for each the
  byte count of its 32-bit stdcall decoration equals the sizes of the arguments read.
The compiler is $CC, else cc.
"""
from __future__ import annotations

import argparse
import difflib
import os
import pathlib
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import pointer_args as pa  # noqa: E402
import zarn_header as zh  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = ROOT / "mathlib" / "include"
DEF_DIR = ROOT / "mathlib" / "exports"
OUTPUT = ROOT / "python" / "zarnmath" / "_bindings.py"

CTYPES = {
    "char": "ctypes.c_char", "int8_t": "ctypes.c_int8", "uint8_t": "ctypes.c_uint8",
    "int16_t": "ctypes.c_int16", "uint16_t": "ctypes.c_uint16", "int": "ctypes.c_int",
    "int32_t": "ctypes.c_int32", "uint32_t": "ctypes.c_uint32", "float": "ctypes.c_float",
    "double": "ctypes.c_double",
}


class GenerationError(Exception):
    pass


# ---- the module-definition files ---------------------------------------------------------------

def read_def_files(def_dir: pathlib.Path = DEF_DIR) -> dict[str, tuple[str, int]]:
    """Export name -> (symbol the DLL exports it under, stdcall argument bytes)."""
    exports: dict[str, tuple[str, int]] = {}
    for path in sorted(def_dir.glob("*.def")):
        for line in path.read_text().splitlines():
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            m = re.match(r'^"(\?(\w+)@@[^"]*)"\s*=\s*\w+@(\d+)$', line)
            if m:  # the decorated 4x4 product
                exports[m.group(2)] = (m.group(1), int(m.group(3)))
                continue
            m = re.match(r"^(\w+)\s*=\s*\w+@(\d+)$", line)
            if not m:
                raise GenerationError(f"{path.name}: cannot read {line!r}")
            if m.group(1) in exports:
                raise GenerationError(f"{path.name}: {m.group(1)} is exported twice")
            exports[m.group(1)] = (m.group(1), int(m.group(2)))
    return exports


def def_aliases(def_dir: pathlib.Path = DEF_DIR) -> dict[str, str]:
    """Second names: exported name -> the routine it names."""
    aliases = {}
    for path in sorted(def_dir.glob("*.def")):
        for line in path.read_text().splitlines():
            m = re.match(r"^\s*(\w+)\s*=\s*(\w+)@\d+\s*$", line)
            if m and m.group(1) != m.group(2):
                aliases[m.group(1)] = m.group(2)
    return aliases


# ---- the compiler probe ------------------------------------------------------------------------

def _c_function_pointer(result: zh.CType, params: list[zh.Param]) -> str:
    args = ", ".join(p.type.c() for p in params) or "void"
    return f"{result.c()} (*)({args})"


def probe_source(families: list[zh.Family]) -> str:
    lines = ["#include <stddef.h>", "#include <stdio.h>", '#include "ZarnMathLIB.h"',
             "#define ZARN_SAME(a, b, what) "
             "_Static_assert(__builtin_types_compatible_p(a, b), what)"]
    for fam in families:
        for cb in fam.callbacks:
            lines.append(f'ZARN_SAME({cb.name}, {_c_function_pointer(cb.result, cb.params)}, '
                         f'"callback {cb.name}");')
        for fn in fam.functions:
            lines.append(f'ZARN_SAME(__typeof__(&{fn.name}), '
                         f'{_c_function_pointer(fn.result, fn.params)}, "export {fn.name}");')
    lines.append("int main(void) {")
    for fam in families:
        for rec in fam.records:
            lines.append(f'  printf("{rec.name} %zu\\n", sizeof({rec.name}));')
            for f in rec.fields:
                lines.append(f'  printf("{rec.name}.{f.name} %zu %zu\\n", '
                             f'offsetof({rec.name}, {f.name}), sizeof((({rec.name}*)0)->{f.name}));')
    lines += ["  return 0;", "}", ""]
    return "\n".join(lines)


def measure_layouts(families: list[zh.Family], cc: str | None = None
                    ) -> dict[str, tuple[int, list[tuple[str, int, int]]]]:
    """Compiles and runs the probe: record -> (size, [(field, offset, size)])."""
    cc = cc or os.environ.get("CC") or "cc"
    with tempfile.TemporaryDirectory() as tmp:
        src = pathlib.Path(tmp) / "probe.c"
        exe = pathlib.Path(tmp) / "probe"
        src.write_text(probe_source(families))
        build = subprocess.run([cc, "-std=gnu11", f"-I{INCLUDE}", str(src), "-o", str(exe)],
                               capture_output=True, text=True)
        if build.returncode != 0:
            raise GenerationError("the header and the declarations read from it differ:\n" +
                                  build.stderr)
        out = subprocess.run([str(exe)], capture_output=True, text=True, check=True).stdout
    layouts: dict[str, tuple[int, list[tuple[str, int, int]]]] = {}
    for line in out.splitlines():
        words = line.split()
        if "." in words[0]:
            rec, field = words[0].split(".")
            layouts[rec][1].append((field, int(words[1]), int(words[2])))
        else:
            layouts[words[0]] = (int(words[1]), [])
    return layouts


# ---- checks against the .def files -------------------------------------------------------------

def stack_bytes(fn: zh.Function, layouts) -> int:
    """Bytes a 32-bit stdcall caller pushes: 4 per pointer or small scalar, 8 per double, records
    by value rounded up to whole 4-byte slots."""
    total = 0
    for p in fn.params:
        t = p.type
        if t.pointers:
            total += 4
        elif t.base in zh.SCALARS:
            total += 8 if t.base == "double" else 4
        else:
            total += (layouts[t.base][0] + 3) // 4 * 4
    return total


def check_against_def(families, layouts, exports) -> None:
    functions = {fn.name: fn for fam in families for fn in fam.functions}
    missing = sorted(set(exports) - set(functions))
    extra = sorted(set(functions) - set(exports))
    if missing or extra:
        raise GenerationError(f"header and .def files differ\n  only in .def: {missing}\n"
                              f"  only in the header: {extra}")
    wrong = [f"{name}: .def {exports[name][1]}, header {stack_bytes(fn, layouts)}"
             for name, fn in functions.items() if exports[name][1] != stack_bytes(fn, layouts)]
    if wrong:
        raise GenerationError("stdcall argument sizes differ:\n  " + "\n  ".join(wrong))


# ---- the Python module -------------------------------------------------------------------------

def py_type(t: zh.CType, records: set[str], callbacks: set[str]) -> str:
    if t.pointers == 0:
        if t.base == "void":
            return "None"
        if t.base in CTYPES:
            return CTYPES[t.base]
        if t.base in records or t.base in callbacks:
            return t.base
    elif t.pointers == 1:
        if t.base == "void":
            return "ctypes.c_void_p"
        if t.base == "char" and t.const:
            return "ctypes.c_char_p"
        if t.base in CTYPES or t.base in records or t.base in callbacks:
            return f"ctypes.POINTER({py_type(zh.CType(t.base), records, callbacks)})"
    raise GenerationError(f"no ctypes form for {t.c()}")


def _wrap_doc(text: str, indent: str) -> str:
    body = text.replace("\\", "\\\\").replace('"""', '\\"\\"\\"')
    lines = body.splitlines() or [""]
    return "\n".join((indent + line).rstrip() if line else "" for line in lines)


def _field_doc_type(f: zh.Field) -> str:
    dims = "".join(f"[{d}]" for d in f.dims)
    return f"{f.type.c()}{dims}"


def generate(families: list[zh.Family], layouts, exports, aliases) -> str:
    records = {r.name for fam in families for r in fam.records}
    callbacks = {c.name for fam in families for c in fam.callbacks}
    out = ['"""ctypes declarations of ZarnMathLIB, generated from its public header.',
           "",
           "Generated by tools/gen_python_bindings.py from mathlib/include/ZarnMathLIB.h: do not",
           "edit; run `/usr/bin/python3 tools/gen_python_bindings.py` after changing the header.",
           '"""',
           "# flake8: noqa",
           "import ctypes",
           "",
           "from ._abi import FUNCTYPE, Export, Pointer, Record",
           ""]
    out.append("# ---- constants " + "-" * 83)
    for fam in families:
        for c in fam.constants:
            if c.doc:
                out += [f"# {line}".rstrip() for line in c.doc.splitlines()]
            out.append(f"{c.name} = {c.value}")
    out.append("")
    for fam in families:
        if not fam.records and not fam.callbacks:
            continue
        out.append("")
        out.append(f"# ---- records and callbacks of {fam.path.name} " +
                   "-" * max(0, 66 - len(fam.path.name)))
        for rec in fam.records:
            size = layouts[rec.name][0]
            doc = [f"{rec.name} ({size} bytes, packed).", ""]
            if rec.doc:
                doc += [rec.doc, ""]
            doc.append("Fields:")
            for f, (_, offset, fsize) in zip(rec.fields, layouts[rec.name][1]):
                note = f": {' '.join(f.doc.split())}" if f.doc else ""
                doc.append(f"    {f.name} ({_field_doc_type(f)}, offset {offset}){note}")
            out.append("")
            out.append("")
            out.append(f"class {rec.name}(Record):")
            out.append('    """' + _wrap_doc("\n".join(doc), "    ").lstrip() + '\n    """')
            out.append("    _pack_ = 1")
            out.append("    _fields_ = [")
            for f in rec.fields:
                expr = py_type(f.type, records, set())
                for dim in reversed(f.dims):
                    expr = f"{expr} * {dim}" if "*" not in expr else f"({expr}) * {dim}"
                out.append(f'        ("{f.name}", {expr}),')
            out.append("    ]")
        for cb in fam.callbacks:
            args = ", ".join(py_type(p.type, records, callbacks) for p in cb.params)
            out.append("")
            out.append("")
            if cb.doc:
                out += [f"# {line}".rstrip() for line in cb.doc.splitlines()]
            sig = ", ".join(f"{p.type.c()} {p.name}" for p in cb.params)
            out.append(f"# {cb.result.c()} {cb.name}({sig})")
            out.append(f"{cb.name} = FUNCTYPE({py_type(cb.result, records, callbacks)}, {args})")
    out.append("")
    out.append("")
    out.append("# ---- record layouts measured by the C compiler on the header " + "-" * 37)
    out.append("# name: (size, ((field, offset, size), ...))")
    out.append("LAYOUTS = {")
    for fam in families:
        for rec in fam.records:
            size, fields = layouts[rec.name]
            items = ", ".join(f'("{n}", {o}, {s})' for n, o, s in fields)
            out.append(f'    "{rec.name}": ({size}, ({items},)),')
    out.append("}")
    out.append("")
    out.append("# ---- second names: exported name -> the routine it names " + "-" * 41)
    out.append("ALIASES = {")
    for name, target in sorted(aliases.items()):
        out.append(f'    "{name}": "{target}",')
    out.append("}")
    out.append("")
    out.append("# ---- exports, in header order " + "-" * 68)
    out.append("# Export(name, family, section, result, argtypes, argnames, symbol32, stack32, doc,")
    out.append("#        pointers): symbol32 and stack32 are the 32-bit Windows DLL's export name and")
    out.append("# stdcall bytes; pointers tell what each pointer parameter points to, Pointer(name,")
    out.append("# elements needed (an expression over the parameters, None when the library sizes it),")
    out.append("# accepts null, only read), from tools/pointer_args.py.")
    out.append("EXPORTS = (")
    for fam in families:
        for fn in fam.functions:
            argtypes = "".join(py_type(p.type, records, callbacks) + ", " for p in fn.params)
            argnames = "".join(f'"{p.name}", ' for p in fn.params)
            symbol, stack = exports[fn.name]
            doc = fn.c_signature() + (("\n\n" + fn.doc) if fn.doc else "")
            out.append(f'    Export("{fn.name}", "{fam.name}", {fn.section!r},')
            out.append(f"           {py_type(fn.result, records, callbacks)},")
            out.append(f"           ({argtypes.rstrip()}),")
            out.append(f"           ({argnames.rstrip()}),")
            out.append(f'           "{symbol}", {stack},')
            out.append(f"           {doc!r},")
            pointers = [f"Pointer({p.name!r}, {p.need!r}, {p.nullable}, {p.const})"
                        for p in pa.pointer_args(fn, callbacks)]
            if not pointers:
                out.append("           ()),")
            for i, p in enumerate(pointers):
                lead = "           (" if i == 0 else "            "
                out.append(f"{lead}{p},{')),' if i == len(pointers) - 1 else ''}")
    out.append(")")
    out.append("")
    return "\n".join(out)


def build(cc: str | None = None) -> str:
    families = zh.read_header(INCLUDE)
    layouts = measure_layouts(families, cc)
    exports = read_def_files()
    check_against_def(families, layouts, exports)
    problems = pa.check_tables(families)
    if problems:
        raise GenerationError("tools/pointer_args.py disagrees with the header:\n  " +
                              "\n  ".join(problems))
    return generate(families, layouts, exports, def_aliases())


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed module instead of writing it")
    parser.add_argument("--cc", help="C compiler for the probe (default $CC, else cc)")
    parser.add_argument("--output", type=pathlib.Path, default=OUTPUT)
    args = parser.parse_args()
    try:
        text = build(args.cc)
    except (zh.HeaderError, GenerationError) as e:
        print(f"gen_python_bindings: {e}", file=sys.stderr)
        return 2
    if args.check:
        current = args.output.read_text() if args.output.exists() else ""
        if current == text:
            print(f"{args.output.relative_to(ROOT)} matches the header")
            return 0
        sys.stdout.writelines(difflib.unified_diff(
            current.splitlines(True), text.splitlines(True), "committed", "from the header"))
        print(f"\n{args.output.relative_to(ROOT)} differs from the header: run "
              "/usr/bin/python3 tools/gen_python_bindings.py", file=sys.stderr)
        return 1
    args.output.parent.mkdir(parents=True, exist_ok=True)
    args.output.write_text(text)
    print(f"wrote {args.output.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
