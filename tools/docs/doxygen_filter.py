#!/usr/bin/python3
"""Doxygen input filter for the public header: turns the header's plain C comments into
Doxygen comments, so the reference is made from the comments as they stand.

    doxygen_filter.py FILE      (Doxygen runs it as INPUT_FILTER and reads standard output)

- The first comment of a family header opens the family's group (one page per family).
- A banner comment `/* ---- Title ---- text */` opens a named section of that page.
- A comment above a declaration documents it; one above a run of declarations (no blank line,
  no other comment between) documents the first of them, and each of the others points there
  (tools/zarn_header.py reads the run's comment as each one's), so a page shows the paragraph once.
- A family with examples in docs/examples (<family>.c and <family>.py, built and run by the
  tests) shows both on its page.
- A comment after a declaration or a record field on its line documents that member.
Characters that Doxygen would read as commands or markup are escaped. Other files pass
through unchanged.
"""
from __future__ import annotations

import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
import zarn_header as zh  # noqa: E402


def escape(text: str) -> str:
    text = text.replace("\\", "\\\\")
    for ch in "@<>&%#$":
        text = text.replace(ch, "\\" + ch)
    # The first sentence is the brief description, so neither a dot product "a . b" (shown as
    # a middle dot) nor "e.g." may end it.
    text = text.replace(" . ", " &middot; ").replace("e.g. ", "e.g.\\ ")
    return text.replace("*/", "* /")


def group_title(family: str, doc: str) -> str:
    if family == "records":
        return "Shared records"
    m = re.match(r"ZarnMathLIB exports: (\w+) family", " ".join(doc.split()))
    return f"{(m.group(1) if m else family).capitalize()} family"


EXAMPLES = pathlib.Path(__file__).resolve().parent.parent.parent / "docs" / "examples"


def examples(family: str) -> str:
    parts = []
    for suffix, title in ((".c", "Example in C"), (".py", "The same in Python")):
        if (EXAMPLES / f"{family}{suffix}").is_file():
            parts.append(f"\n@par {title}\n@include {family}{suffix}\n")
    return "".join(parts)


def filter_header(path: pathlib.Path) -> str:
    text = path.read_text()
    family = path.stem
    _, comments = zh.split_comments(text)
    statements = zh.split_statements(text)
    functions = {fn.name: fn for fn in zh.read_family(path, {}).functions}
    edits: list[tuple[int, int, str]] = []  # (start, end, replacement) on the original text
    section_open = False
    for i, c in enumerate(comments):
        body = escape(c.text)
        if i == 0:
            edits.append((c.start, c.end, f"/** @defgroup {family} {group_title(family, c.text)}\n"
                                          f"{body}\n{examples(family)}@{{ */"))
        elif zh.banner_title(c) is not None:
            close = "/** @} */ " if section_open else ""
            section_open = True
            text_part = escape(zh.banner_text(c))
            edits.append((c.start, c.end, f"{close}/** @name {escape(zh.banner_title(c))}\n"
                                          f"{text_part} */ /** @{{ */"))
        elif not c.own_line:
            edits.append((c.start, c.end, f"/**< {body} */"))
        else:
            edits.append((c.start, c.end, f"/** {body} */"))
    # Declarations that share the comment of the run they stand in point to the run's first one,
    # which carries the comment.
    head = ""
    for st in statements:
        m = re.match(r"^ZARN_API\s+.+?\s+ZARN_CALL\s+(\w+)\s*\(", " ".join(st.code.split()))
        if not m:
            continue
        own = [c for c in st.lead if zh.banner_title(c) is None]
        fn = functions[m.group(1)]
        inherited = fn.doc
        if st.trailing and inherited.endswith(st.trailing.text):
            inherited = inherited[: -len(st.trailing.text)].rstrip("\n")
        if own:
            head = fn.name
        elif inherited and head:
            edits.append((st.start, st.start, f"/** Described with {head}(), in the paragraph that covers the "
                                              f"calls declared with it. */ "))
        elif inherited:
            edits.append((st.start, st.start, f"/** {escape(inherited)} */ "))
    out, pos = [], 0
    for start, end, replacement in sorted(edits, key=lambda e: (e[0], e[1])):
        out.append(text[pos:start])
        out.append(replacement)
        pos = end
    out.append(text[pos:])
    if section_open:
        out.append("\n/** @} */\n")
    out.append("/** @} */\n")
    return "".join(out)


def main() -> int:
    path = pathlib.Path(sys.argv[1])
    if path.suffix == ".h" and path.parent.name == "ZarnMathLIB":
        sys.stdout.write(filter_header(path))
    else:
        sys.stdout.write(path.read_text())
    return 0


if __name__ == "__main__":
    sys.exit(main())
