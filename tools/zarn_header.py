"""Reads the public header tree of ZarnMathLIB into plain Python objects.

The header is plain C written in a small number of forms: packed records (`typedef struct`),
callback typedefs, `#define` constants and `ZARN_API <type> ZARN_CALL <name>(...)` exports. This
reader understands exactly those forms and stops with an error on anything else, so a new form in
the header is noticed instead of being skipped. The Python binding generator and the filter that
feeds the header comments to Doxygen both use it.

Comment rules (the header's own convention, which the reference and the docstrings rely on):
- the first comment of a family header describes the family;
- a comment on the lines directly above a declaration documents it; when several declarations
  follow one comment with no blank line and no other comment between, it documents each of them;
- a comment after a declaration on its last line documents that declaration too;
- a banner comment `/* ---- Title ---- ... */` opens a section named Title; its text below the
  banner line describes the section and every declaration in it.
"""
from __future__ import annotations

import dataclasses
import pathlib
import re

FAMILY_ORDER = ("core", "geometry", "collision", "slide", "octree", "models", "players", "level",
                "effects", "physics")

# The C types a declaration may name besides the header's own records and callbacks.
SCALARS = {
    "void": 0, "char": 1, "int8_t": 1, "uint8_t": 1, "int16_t": 2, "uint16_t": 2, "int": 4,
    "int32_t": 4, "uint32_t": 4, "float": 4, "double": 8,
}


class HeaderError(Exception):
    pass


@dataclasses.dataclass
class CType:
    base: str            # scalar name, record name or callback typedef name
    pointers: int = 0    # number of '*'
    const: bool = False  # const applies to the pointee (the header never uses const pointers)

    def c(self) -> str:
        return ("const " if self.const else "") + self.base + "*" * self.pointers


@dataclasses.dataclass
class Param:
    name: str
    type: CType


@dataclasses.dataclass
class Field:
    name: str
    type: CType
    dims: tuple[int, ...]
    doc: str


@dataclasses.dataclass
class Record:
    name: str
    fields: list[Field]
    doc: str
    family: str


@dataclasses.dataclass
class Callback:
    name: str
    result: CType
    params: list[Param]
    doc: str
    family: str


@dataclasses.dataclass
class Constant:
    name: str
    value: int
    doc: str
    family: str


@dataclasses.dataclass
class Function:
    name: str
    result: CType
    params: list[Param]
    doc: str
    section: str
    family: str

    def c_signature(self) -> str:
        args = ", ".join(f"{p.type.c()} {p.name}" for p in self.params) or "void"
        return f"{self.result.c()} {self.name}({args})"


@dataclasses.dataclass
class Comment:
    start: int  # offset of "/*"
    end: int    # offset after "*/"
    text: str   # the comment's words, without the markers and the leading asterisks
    own_line: bool  # nothing but blanks before it on its line


@dataclasses.dataclass
class Statement:
    start: int
    end: int    # offset of the terminating ';' (or end of a preprocessor line)
    code: str   # comment-free text
    lead: list[Comment] = dataclasses.field(default_factory=list)   # touching comments above
    trailing: Comment | None = None
    above: list[Comment] = dataclasses.field(default_factory=list)  # all comments since the last


@dataclasses.dataclass
class Family:
    name: str
    path: pathlib.Path
    doc: str
    records: list[Record]
    callbacks: list[Callback]
    constants: list[Constant]
    functions: list[Function]
    sections: list[tuple[str, str]]  # (title, text) in order


def _clean_comment(raw: str) -> str:
    body = raw[2:-2]
    lines = []
    for line in body.splitlines():
        line = line.strip()
        if line.startswith("*"):
            line = line[1:]
            if line.startswith(" "):
                line = line[1:]
        lines.append(line.rstrip())
    while lines and not lines[0]:
        lines.pop(0)
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines)


def split_comments(text: str) -> tuple[str, list[Comment]]:
    """The text with every comment blanked out (newlines kept, so offsets stay), and the comments."""
    out = list(text)
    comments = []
    i = 0
    while i < len(text):
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            if j < 0:
                raise HeaderError("unterminated comment")
            j += 2
            line_start = text.rfind("\n", 0, i) + 1
            comments.append(Comment(i, j, _clean_comment(text[i:j]), not text[line_start:i].strip()))
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
        elif text.startswith("//", i):
            raise HeaderError("the header keeps to /* */ comments")
        elif text[i] == '"':
            j = text.index('"', i + 1)
            i = j + 1
        else:
            i += 1
    return "".join(out), comments


def split_statements(text: str) -> list[Statement]:
    """Statements of the header in order: preprocessor lines and ';'-terminated declarations."""
    code, comments = split_comments(text)
    statements = []
    i = 0
    start = None
    depth = 0
    while i < len(code):
        ch = code[i]
        if start is None:
            if ch.isspace():
                i += 1
                continue
            start = i
            if ch == "#":
                j = i
                while True:  # a preprocessor line, with backslash continuations
                    nl = code.find("\n", j)
                    nl = len(code) if nl < 0 else nl
                    if code[j:nl].rstrip().endswith("\\"):
                        j = nl + 1
                        continue
                    break
                statements.append(Statement(start, nl, code[start:nl]))
                start = None
                i = nl
                continue
            word = re.match(r"ZARN_(BEGIN|END)_DECLS\b", code[i:])
            if word:  # markers without a terminating ';'
                start = None
                i += word.end()
                continue
        if ch == "{":
            depth += 1
        elif ch == "}":
            depth -= 1
        elif ch == ";" and depth == 0:
            statements.append(Statement(start, i, code[start:i]))
            start = None
        i += 1
    if start is not None:
        raise HeaderError(f"unterminated declaration: {code[start:start + 60]!r}")

    # Attach comments: a comment belongs to the statement that starts after it with nothing but
    # blanks and other comments between; a comment starting on a statement's last line after its
    # ';' trails it.
    for st in statements:
        line_end = text.find("\n", st.end)
        line_end = len(text) if line_end < 0 else line_end
        for c in comments:
            if st.end < c.start < line_end and not c.own_line:
                st.trailing = c
    trailing_ids = {id(st.trailing) for st in statements if st.trailing}
    for idx, st in enumerate(statements):
        prev_end = statements[idx - 1].end + 1 if idx else 0
        lead = [c for c in comments if prev_end <= c.start and c.end <= st.start and
                id(c) not in trailing_ids]
        # Only comments that touch the statement (no blank line between) lead it.
        touching = []
        pos = st.start
        for c in reversed(lead):
            if "\n\n" in re.sub(r"[ \t]+", "", text[c.end:pos]):
                break
            touching.insert(0, c)
            pos = c.start
        st.lead = touching
        st.above = lead
    return statements


_BANNER = re.compile(r"^-{2,}\s*(.*?)\s*-{2,}\s*$")


def banner_title(comment: Comment) -> str | None:
    first = comment.text.split("\n", 1)[0]
    m = _BANNER.match(first)
    return m.group(1) if m else None


def banner_text(comment: Comment) -> str:
    parts = comment.text.split("\n", 1)
    return parts[1].strip() if len(parts) > 1 else ""


def parse_type(words: str) -> CType:
    text = words.replace("*", " * ").split()
    const = False
    if text and text[0] == "const":
        const = True
        text = text[1:]
    if "const" in text:
        raise HeaderError(f"unexpected const position in {words!r}")
    pointers = text.count("*")
    names = [t for t in text if t != "*"]
    if len(names) != 1 or text[: len(names)] != names:
        raise HeaderError(f"cannot read the type {words!r}")
    return CType(names[0], pointers, const)


def parse_params(text: str) -> list[Param]:
    text = text.strip()
    if text == "void":
        return []
    params = []
    for part in text.split(","):
        part = part.strip()
        m = re.match(r"^(.*?)([A-Za-z_][A-Za-z0-9_]*)$", part, re.S)
        if not m:
            raise HeaderError(f"cannot read the parameter {part!r}")
        params.append(Param(m.group(2), parse_type(m.group(1))))
    return params


def _doc_of(st: Statement) -> str:
    parts = [c.text for c in st.lead if banner_title(c) is None]
    if st.trailing:
        parts.append(st.trailing.text)
    return "\n".join(parts)


def parse_struct(code: str, doc: str, family: str, defines: dict[str, int],
                 text: str, st: Statement) -> Record:
    m = re.match(r"^typedef\s+struct\s+(\w+)\s*\{(.*)\}\s*(\w+)\s*$", code, re.S)
    if not m or m.group(1) != m.group(3):
        raise HeaderError(f"cannot read the record {code[:60]!r}")
    name, body = m.group(1), m.group(2)
    body_start = st.start + code.index("{") + 1
    fields = []
    pos = 0
    _, comments = split_comments(text[st.start:st.end])
    for decl in body.split(";"):
        decl_offset = pos
        pos += len(decl) + 1
        if not decl.strip():
            continue
        m2 = re.match(r"^\s*((?:const\s+)?\w+)\s+(.*)$", decl, re.S)
        if not m2:
            raise HeaderError(f"cannot read the fields {decl!r} of {name}")
        ftype = m2.group(1)
        # The field's comment: after its ';' on the same line, or (for a continued comment) the
        # one that starts there.
        semi = body_start + decl_offset + len(decl)
        line_end = text.find("\n", semi)
        fdoc = ""
        for c in comments:
            cstart = c.start + st.start
            if semi < cstart < line_end:
                fdoc = c.text
        for declarator in m2.group(2).split(","):
            dm = re.match(r"^\s*(\**)\s*(\w+)\s*((?:\[\s*\w+\s*\])*)\s*$", declarator)
            if not dm:
                raise HeaderError(f"cannot read the field {declarator!r} of {name}")
            dims = []
            for d in re.findall(r"\[\s*(\w+)\s*\]", dm.group(3)):
                if not d.isdigit() and d not in defines:
                    raise HeaderError(f"{name}.{dm.group(2)}: unknown array size {d}")
                dims.append(int(d) if d.isdigit() else defines[d])
            ctype = parse_type(ftype + " " + dm.group(1))
            fields.append(Field(dm.group(2), ctype, tuple(dims), fdoc))
    return Record(name, fields, doc, family)


def read_family(path: pathlib.Path, defines: dict[str, int]) -> Family:
    text = path.read_text()
    family = path.stem
    statements = split_statements(text)
    _, comments = split_comments(text)
    fam = Family(family, path, comments[0].text if comments else "", [], [], [], [], [])
    section, section_text = "", ""
    pack = 0
    # A comment run: consecutive declarations under one comment share it.
    run_doc = ""
    prev_end = -1
    prev_was_function = False
    for st in statements:
        for c in st.above:
            title = banner_title(c)
            if title is not None:
                section, section_text = title, banner_text(c)
                fam.sections.append((section, section_text))
        code = " ".join(st.code.split())
        doc = _doc_of(st)
        gap = text[prev_end + 1:st.start] if prev_end >= 0 else "\n\n"
        adjacent = "\n\n" not in re.sub(r"[ \t]+", "", gap) and not st.above
        prev_end = st.end
        if not code.startswith("ZARN_API"):
            prev_was_function = False
        if code.startswith("#"):
            if code.startswith("#pragma pack(push, 1)"):
                pack += 1
            elif code.startswith("#pragma pack(pop)"):
                pack -= 1
            m = re.match(r"^#\s*define\s+(ZARN_[A-Z0-9_]+)\s+(.*)$", code)
            if m and not m.group(1).endswith("_H") and "(" not in m.group(1):
                value = m.group(2).strip()
                vm = re.match(r"^\(?\s*(?:\(int32_t\))?\s*(0x[0-9A-Fa-f]+|\d+)\s*\)?$", value)
                if vm:
                    v = int(vm.group(1), 0)
                    if "(int32_t)" in value and v >= 1 << 31:
                        v -= 1 << 32
                    fam.constants.append(Constant(m.group(1), v, doc, family))
                    defines[m.group(1)] = v
            continue
        if code.startswith("ZARN_STATIC_ASSERT"):
            continue
        if code.startswith("typedef struct"):
            if pack != 1:
                raise HeaderError(f"record outside #pragma pack(push, 1): {code[:40]}")
            fam.records.append(parse_struct(st.code, doc, family, defines, text, st))
            continue
        m = re.match(r"^typedef\s+(.+?)\s*\(\s*ZARN_CALL\s*\*\s*(\w+)\s*\)\s*\((.*)\)$", code)
        if m:
            fam.callbacks.append(Callback(m.group(2), parse_type(m.group(1)),
                                          parse_params(m.group(3)), doc, family))
            continue
        m = re.match(r"^ZARN_API\s+(.+?)\s+ZARN_CALL\s+(\w+)\s*\((.*)\)$", code)
        if m:
            lead_doc = "\n".join(c.text for c in st.lead if banner_title(c) is None)
            if lead_doc:
                run_doc = lead_doc
            elif not (adjacent and prev_was_function):
                run_doc = ""
            trailing = st.trailing.text if st.trailing else ""
            doc = "\n".join(p for p in (run_doc, trailing) if p)
            fam.functions.append(Function(m.group(2), parse_type(m.group(1)),
                                          parse_params(m.group(3)), doc, section, family))
            prev_was_function = True
            continue
        raise HeaderError(f"{path.name}: cannot read {code[:80]!r}")
    if pack != 0:
        raise HeaderError(f"{path.name}: unbalanced #pragma pack")
    return fam


def read_header(include_dir: pathlib.Path) -> list[Family]:
    """Every family of the public header, records.h first (the shared records)."""
    umbrella = (include_dir / "ZarnMathLIB.h").read_text()
    order = re.findall(r'#include "ZarnMathLIB/(\w+)\.h"', umbrella)
    defines: dict[str, int] = {}
    families = []
    for name in order:
        if name == "base":
            continue
        families.append(read_family(include_dir / "ZarnMathLIB" / f"{name}.h", defines))
    return families
