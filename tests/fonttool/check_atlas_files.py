#!/usr/bin/python3
"""Runs the real Runefold atlas command on real fonts and reads what it wrote back with
independent readers: fontTools for the font's own advances, bounding boxes, line metrics and
kerning, HarfBuzz's hb-shape for kerning as a shaping engine applies it, and a PNG decoder of
its own for the pages.

usage: check_atlas_files.py RUNEFOLD WORKDIR
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

from fontTools.ttLib import TTFont

SIZE = 32
PADDING = 1
RANGES = "ascii,latin1,cyrillic"
FONTS = [
    # (how the command names the font, file that fontTools reads)
    (["--font", "DejaVu Sans"], "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
    (["--font-file", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"],
     "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def round_away(x):
    """Nearest integer, halves away from zero (exact for rationals given as num/den)."""
    return int(x + 0.5) if x >= 0 else -int(-x + 0.5)


def scaled(units, upem):
    num = 2 * abs(units) * SIZE + upem
    magnitude = num // (2 * upem)
    return -magnitude if units < 0 else magnitude


# FreeType's fixed-point scaling of outline points (26.6 pixels), to know the whole-pixel box of
# each glyph exactly as a rasteriser that scales points this way sees it.
def ft_divfix(a, b):
    s = -1 if (a < 0) != (b < 0) else 1
    a, b = abs(a), abs(b)
    return s * ((a << 16) + (b >> 1)) // b


def ft_mulfix(a, b):
    s = -1 if (a < 0) != (b < 0) else 1
    a, b = abs(a), abs(b)
    return s * ((a * b + 0x8000) >> 16)


# --- the descriptor files ------------------------------------------------------------------------
def parse_fnt(text):
    data = {"info": None, "common": None, "pages": [], "chars": [], "kernings": [], "extra": {}}
    for line in text.splitlines():
        tag, _, rest = line.partition(" ")
        fields = {}
        for key, plain in re.findall(r'(\w+)=("[^"]*"|\S+)', rest):
            if plain.startswith('"'):
                fields[key] = plain[1:-1]
            elif "," in plain:
                fields[key] = [int(v) for v in plain.split(",")]
            else:
                fields[key] = float(plain) if "." in plain else int(plain)
        if tag in ("info", "common"):
            data[tag] = fields
        elif tag == "page":
            data["pages"].append(fields["file"])
        elif tag == "char":
            data["chars"].append(fields)
        elif tag == "kerning":
            data["kernings"].append(fields)
        elif tag not in ("chars", "kernings"):
            data["extra"][tag] = fields
    return data


# --- PNG pages -------------------------------------------------------------------------------------
def read_png_alpha(path):
    with open(path, "rb") as f:
        blob = f.read()
    assert blob[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, header = 8, b"", None
    while pos < len(blob):
        length, kind = struct.unpack(">I4s", blob[pos:pos + 8])
        body = blob[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and interlace == 0 and colour in (4, 6), header
    channels = 4 if colour == 6 else 2
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line[channels - 1::channels]))
        previous = line
    return width, height, rows


# --- what the font says --------------------------------------------------------------------------
def font_kerning(font, glyph_names):
    """Pairs (left, right) -> font units, by the rules the tool documents: GPOS "kern" lookups of
    every script and language, each once, first matching subtable per pair; marks never."""
    wanted = set(glyph_names)
    marks = set()
    if "GDEF" in font and font["GDEF"].table.GlyphClassDef:
        marks = {g for g, c in font["GDEF"].table.GlyphClassDef.classDefs.items() if c == 3}
    pairs = {}
    if "GPOS" in font and font["GPOS"].table.FeatureList:
        table = font["GPOS"].table
        used = set()
        for record in table.ScriptList.ScriptRecord:
            systems = [record.Script.DefaultLangSys] + [r.LangSys for r in record.Script.LangSysRecord]
            for system in systems:
                if system is None:
                    continue
                used.update(system.FeatureIndex)
                if system.ReqFeatureIndex != 0xFFFF:
                    used.add(system.ReqFeatureIndex)
        lookups = sorted({i for f in used for i in table.FeatureList.FeatureRecord[f].Feature.LookupListIndex
                          if table.FeatureList.FeatureRecord[f].FeatureTag == "kern"})
        if lookups:
            order = sorted(wanted - marks, key=font.getGlyphID)
            for index in lookups:
                lookup = table.LookupList.Lookup[index]
                subtables = [s.ExtSubTable if lookup.LookupType == 9 else s for s in lookup.SubTable]
                subtables = [s for s in subtables if s.LookupType == 2]
                for first in order:
                    decided = set()
                    for sub in subtables:
                        if first not in sub.Coverage.glyphs:
                            continue
                        if sub.Format == 1:
                            ps = sub.PairSet[sub.Coverage.glyphs.index(first)]
                            for rec in ps.PairValueRecord:
                                second = rec.SecondGlyph
                                if second in wanted and second not in marks and second not in decided:
                                    decided.add(second)
                                    amount = getattr(rec.Value1, "XAdvance", 0) if rec.Value1 else 0
                                    if amount:
                                        pairs[(first, second)] = pairs.get((first, second), 0) + amount
                        elif sub.Format == 2:
                            c1 = sub.ClassDef1.classDefs.get(first, 0)
                            if c1 >= sub.Class1Count:
                                continue
                            for second in order:
                                if second in decided:
                                    continue
                                c2 = sub.ClassDef2.classDefs.get(second, 0)
                                if c2 >= sub.Class2Count:
                                    continue
                                decided.add(second)
                                value = sub.Class1Record[c1].Class2Record[c2].Value1
                                amount = getattr(value, "XAdvance", 0) if value else 0
                                if amount:
                                    pairs[(first, second)] = pairs.get((first, second), 0) + amount
            return {k: v for k, v in pairs.items() if v}
    if "kern" in font:
        for sub in font["kern"].kernTables:
            if getattr(sub, "format", 0) != 0 or not (sub.coverage & 1) or (sub.coverage & 6):
                continue
            for (left, right), value in sub.kernTable.items():
                if left in wanted and right in wanted and left not in marks and right not in marks:
                    pairs[(left, right)] = pairs.get((left, right), 0) + value
    return {k: v for k, v in pairs.items() if v}


def expected_atlas(path):
    font = TTFont(path)
    cmap = font.getBestCmap()
    upem = font["head"].unitsPerEm
    hhea = font["hhea"]
    glyf = font["glyf"]
    scale = ft_divfix(SIZE * 64, upem)
    codes = sorted(set(range(32, 127)) | set(range(160, 256)) | set(range(0x400, 0x500)))
    chars, composite = {}, set()
    for code in codes:
        name = cmap.get(code)
        if name is None:
            continue
        glyph = glyf[name]
        entry = {"xadvance": scaled(font["hmtx"][name][0], upem)}
        if glyph.numberOfContours == 0 or len(glyph.getCoordinates(glyf)[0]) == 0:
            entry.update(width=0, height=0, xoffset=0, yoffset=0)
        else:
            glyph.recalcBounds(glyf)
            if glyph.isComposite():
                composite.add(code)
            left = ft_mulfix(glyph.xMin, scale) >> 6
            right = (ft_mulfix(glyph.xMax, scale) + 63) >> 6
            bottom = ft_mulfix(glyph.yMin, scale) >> 6
            top = (ft_mulfix(glyph.yMax, scale) + 63) >> 6
            entry.update(width=right - left + 2 * PADDING, height=top - bottom + 2 * PADDING,
                         xoffset=left - PADDING, top=top)
        chars[code] = entry
    base = scaled(hhea.ascent, upem)
    for entry in chars.values():
        if "top" in entry:
            entry["yoffset"] = base - entry.pop("top") - PADDING
    names = {cmap[c] for c in chars}
    kerning = {}
    for (left, right), units in font_kerning(font, names).items():
        amount = scaled(units, upem)
        if amount:
            for a in (c for c in chars if cmap[c] == left):
                for b in (c for c in chars if cmap[c] == right):
                    kerning[(a, b)] = amount
    return {"chars": chars, "composite": composite, "base": base, "cmap": cmap, "upem": upem,
            "lineHeight": scaled(hhea.ascent - hhea.descent + hhea.lineGap, upem), "kerning": kerning}


def hb_kerning(path, cmap, codes, upem):
    """Kerning a shaping engine applies to each ordered pair of `codes`, in font units."""
    text = "".join(chr(a) + chr(b) + "\n" for a in codes for b in codes)
    pairs = [(a, b) for a in codes for b in codes]
    with open(os.path.join(WORK, "pairs.txt"), "w", encoding="utf-8") as f:
        f.write(text)
    font = TTFont(path)
    shaped = subprocess.run(["hb-shape", "--no-glyph-names", "--no-clusters", "--text-file",
                             os.path.join(WORK, "pairs.txt"), path], capture_output=True, text=True, check=True)
    result = {}
    for (a, b), line in zip(pairs, shaped.stdout.splitlines()):
        first = line.strip("[]").split("|")[0]
        advance = int(re.search(r"\+(-?\d+)", first).group(1))
        nominal = font["hmtx"][cmap[a]][0]
        if advance != nominal:
            result[(a, b)] = advance - nominal
    return result


def check_font(how, path, tag):
    out_fnt = os.path.join(WORK, tag + ".fnt")
    out_json = os.path.join(WORK, tag + ".json")
    run = subprocess.run([RUNEFOLD, "atlas", *how, "--size", str(SIZE), "--ranges", RANGES, "--padding", str(PADDING),
                          "--spacing", "1", "--page", "512", "--output", out_fnt, "--output", out_json],
                         capture_output=True, text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if not check(run.returncode == 0, f"{tag}: the command failed: {run.stderr}"):
        return
    with open(out_fnt, encoding="utf-8") as f:
        fnt = parse_fnt(f.read())
    with open(out_json, encoding="utf-8") as f:
        js = json.load(f)

    # The JSON holds the same data as the text.
    check(js["chars"] == fnt["chars"], f"{tag}: JSON and text chars differ")
    check([[k["first"], k["second"], k["amount"]] for k in js["kernings"]] ==
          [[k["first"], k["second"], k["amount"]] for k in fnt["kernings"]], f"{tag}: JSON and text kernings differ")
    check(js["pages"] == fnt["pages"], f"{tag}: JSON and text pages differ")
    for key in ("lineHeight", "base", "scaleW", "scaleH", "pages"):
        check(js["common"][key] == fnt["common"][key], f"{tag}: common.{key} differs between JSON and text")

    expected = expected_atlas(path)
    check(fnt["common"]["lineHeight"] == expected["lineHeight"], f"{tag}: lineHeight {fnt['common']['lineHeight']}")
    check(fnt["common"]["base"] == expected["base"], f"{tag}: base {fnt['common']['base']}")
    got = {c["id"]: c for c in fnt["chars"]}
    check(set(got) == set(expected["chars"]), f"{tag}: characters differ: {sorted(set(got) ^ set(expected['chars']))[:10]}")
    for code, want in expected["chars"].items():
        have = got.get(code)
        if have is None:
            continue
        for key, value in want.items():
            # Composite glyphs place components by offsets scaled on their own, which can move the
            # box edge by 1/64 pixel across a pixel boundary.
            slack = 1 if code in expected["composite"] and key != "xadvance" else 0
            check(abs(have[key] - value) <= slack, f"{tag}: U+{code:04X} {key} {have[key]}, the font gives {value}")
    got_kerning = {(k["first"], k["second"]): k["amount"] for k in fnt["kernings"]}
    check(got_kerning == expected["kerning"],
          f"{tag}: kerning differs in {len(set(got_kerning.items()) ^ set(expected['kerning'].items()))} pairs")
    check(len(got_kerning) > 100, f"{tag}: only {len(got_kerning)} kerning pairs")

    # A shaping engine applies the same kerning to these pairs.
    sample = [ord(c) for c in "AVTWYLPFor.,-yvwa\u00c0\u00c5\u00e6\u0410\u0413\u0414\u0422\u0423\u042f\u0430\u0433\u0434"]
    sample = [c for c in sample if c in expected["chars"]]
    upem = expected["upem"]
    for pair, units in hb_kerning(path, expected["cmap"], sample, upem).items():
        amount = scaled(units, upem)
        check(got_kerning.get(pair, 0) == amount,
              f"{tag}: hb-shape kerns U+{pair[0]:04X} U+{pair[1]:04X} by {amount}, the file by {got_kerning.get(pair, 0)}")

    # The pages: every rectangle inside its page, none overlapping, glyph ink only inside the
    # rectangles and never in their padding.
    pages = [read_png_alpha(os.path.join(WORK, p)) for p in fnt["pages"]]
    check(all(w == fnt["common"]["scaleW"] and h == fnt["common"]["scaleH"] for w, h, _ in pages), f"{tag}: page size")
    owner = [dict() for _ in pages]
    for c in fnt["chars"]:
        if c["width"] == 0:
            continue
        w, h, rows = pages[c["page"]]
        if not check(0 <= c["x"] and c["x"] + c["width"] <= w and 0 <= c["y"] and c["y"] + c["height"] <= h,
                     f"{tag}: U+{c['id']:04X} lies outside its page"):
            continue
        key = (c["x"], c["y"])
        if key in owner[c["page"]]:
            continue  # characters that share a glyph share its rectangle
        owner[c["page"]][key] = c
        ink = sum(rows[y][x] for y in range(c["y"] + PADDING, c["y"] + c["height"] - PADDING)
                  for x in range(c["x"] + PADDING, c["x"] + c["width"] - PADDING))
        check(ink > 0, f"{tag}: U+{c['id']:04X} has no ink in its rectangle")
    for p, (w, h, rows) in enumerate(pages):
        inside = [bytearray(w) for _ in range(h)]
        for c in owner[p].values():
            for y in range(c["y"] + PADDING, c["y"] + c["height"] - PADDING):
                for x in range(c["x"] + PADDING, c["x"] + c["width"] - PADDING):
                    check(not inside[y][x], f"{tag}: rectangles overlap at ({x}, {y}) on page {p}")
                    inside[y][x] = 1
        stray = sum(1 for y in range(h) for x in range(w) if rows[y][x] and not inside[y][x])
        check(stray == 0, f"{tag}: {stray} ink pixels outside the glyph rectangles on page {p}")


if __name__ == "__main__":
    RUNEFOLD, WORK = sys.argv[1], sys.argv[2]
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    for index, (how, path) in enumerate(FONTS):
        if not os.path.exists(path):
            print(f"skipping {path}: not installed")
            continue
        check_font(how, path, f"font{index}")
    for f in failures[:40]:
        print("FAIL:", f)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    sys.exit(1 if failures else 0)
