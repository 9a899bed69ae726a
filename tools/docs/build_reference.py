#!/usr/bin/python3
"""Builds the ZarnMathLIB reference with Doxygen and checks that it covers every export.

    /usr/bin/python3 tools/docs/build_reference.py [--output DIR]     (default build/docs)

1. Measures every record with the C compiler (the probe of gen_python_bindings.py) and writes
   the page of record layouts.
2. Runs Doxygen on docs/reference/Doxyfile; the header's comments reach it through
   tools/docs/doxygen_filter.py. Doxygen warnings fail the build.
3. Reads Doxygen's XML: every export of the header must appear on its family's page with a
   description, no paragraph may stand under more than one export (a run of declarations is
   described once), every family page must show its C and Python examples, and every record must
   have a page. Exit status 1 otherwise.
The HTML lands in DIR/html (open DIR/html/index.html).
"""
from __future__ import annotations

import argparse
import pathlib
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

TOOLS = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(TOOLS))
import gen_python_bindings as gen  # noqa: E402
import zarn_header as zh  # noqa: E402

ROOT = TOOLS.parent
DOXYFILE = ROOT / "docs" / "reference" / "Doxyfile"
EXAMPLES = ROOT / "docs" / "examples"


def field_type(f: zh.Field) -> str:
    return f.type.c() + "".join(f"[{d}]" for d in f.dims)


def layouts_page(families: list[zh.Family], layouts) -> str:
    lines = ["/** @page record_layouts Record layouts", "",
             "Every record that crosses the exports is packed (no padding between fields) and "
             "little-endian. The sizes and offsets below are measured by the C compiler on the "
             "header; the Python package checks its ctypes records against the same numbers when "
             "it is imported.", ""]
    for fam in families:
        if not fam.records:
            continue
        lines += [f"@section layouts_{fam.name} {zh_title(fam)}", ""]
        for rec in fam.records:
            size, fields = layouts[rec.name]
            lines += [f"@subsection layout_{rec.name} {rec.name}: {size} bytes", "",
                      f"Documented with its fields in @ref {rec.name}.", "",
                      "<table>", "<tr><th>Offset</th><th>Size</th><th>Field</th><th>Type</th></tr>"]
            for f, (_, offset, fsize) in zip(rec.fields, fields):
                lines.append(f"<tr><td>{offset}</td><td>{fsize}</td><td>{f.name}</td>"
                             f"<td>{field_type(f)}</td></tr>")
            lines += ["</table>", ""]
    lines.append("*/")
    return "\n".join(lines) + "\n"


def zh_title(fam: zh.Family) -> str:
    return "Shared records" if fam.name == "records" else f"{fam.name.capitalize()} family"


def text_of(element) -> str:
    return "".join(element.itertext()).strip() if element is not None else ""


def check_coverage(xml_dir: pathlib.Path, families: list[zh.Family]) -> list[str]:
    index = ET.parse(xml_dir / "index.xml").getroot()
    documented: dict[str, tuple[str, str]] = {}  # export -> (group, description)
    structs = set()
    problems = []
    for compound in index.findall("compound"):
        if compound.get("kind") == "struct":
            structs.add(text_of(compound.find("name")))
        if compound.get("kind") != "group":
            continue
        group = text_of(compound.find("name"))
        tree = ET.parse(xml_dir / f"{compound.get('refid')}.xml").getroot()
        if any(f.name == group and f.functions for f in families):
            for suffix in (".c", ".py"):
                if not (EXAMPLES / f"{group}{suffix}").is_file():
                    problems.append(f"the {group} page has no example docs/examples/{group}{suffix}")
        paragraphs: dict[str, str] = {}
        for member in tree.iter("memberdef"):
            if member.get("kind") == "function":
                description = text_of(member.find("briefdescription")) + text_of(
                    member.find("detaileddescription"))
                name = text_of(member.find("name"))
                documented[name] = (group, description)
                detail = text_of(member.find("detaileddescription"))
                if len(detail) > 80 and detail in paragraphs:
                    problems.append(f"{name} repeats the description of {paragraphs[detail]}")
                paragraphs.setdefault(detail, name)
    for fam in families:
        for fn in fam.functions:
            if fn.name not in documented:
                problems.append(f"{fn.name} is missing from the reference")
            elif documented[fn.name][0] != fam.name:
                problems.append(f"{fn.name} is on page {documented[fn.name][0]}, not {fam.name}")
            elif not documented[fn.name][1]:
                problems.append(f"{fn.name} has no description")
        for rec in fam.records:
            if rec.name not in structs:
                problems.append(f"record {rec.name} has no page")
    return problems


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--output", type=pathlib.Path, default=ROOT / "build" / "docs")
    parser.add_argument("--cc", help="C compiler for the layout probe (default $CC, else cc)")
    args = parser.parse_args()
    doxygen = shutil.which("doxygen")
    if doxygen is None:
        print("doxygen is not installed (Debian: doxygen; ./run docs installs it)", file=sys.stderr)
        return 2
    out = args.output.resolve()
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    families = zh.read_header(ROOT / "mathlib" / "include")
    layouts = gen.measure_layouts(families, args.cc)
    (out / "record_layouts.dox").write_text(layouts_page(families, layouts))
    config = DOXYFILE.read_text() + "\n".join([
        "", f"OUTPUT_DIRECTORY = {out}", f"INPUT += {out / 'record_layouts.dox'}",
        f"WARN_LOGFILE = {out / 'warnings.log'}", ""])
    subprocess.run([doxygen, "-"], input=config, text=True, cwd=ROOT, check=True)
    warnings = (out / "warnings.log").read_text().strip()
    if warnings:
        print(f"Doxygen warnings:\n{warnings}", file=sys.stderr)
        return 1
    problems = check_coverage(out / "xml", families)
    if problems:
        print("the reference is incomplete:\n  " + "\n  ".join(problems), file=sys.stderr)
        return 1
    exports = sum(len(f.functions) for f in families)
    records = sum(len(f.records) for f in families)
    print(f"reference: {out / 'html' / 'index.html'} ({exports} exports on "
          f"{sum(1 for f in families if f.functions)} family pages, {records} record layouts)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
