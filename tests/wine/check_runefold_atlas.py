"""Readers for the atlas files of Runefold.exe: the BMFont text descriptor and PNG pages (written
here from the formats' documentation), checked against the font's own metrics read by fontTools."""
import struct
import zlib

LIBERATION_SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"


def read_png(data):
    """Width, height, channels and rows of bytes of a non-interlaced 8-bit grey/RGB/RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "PNG signature"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack_from(">I", data, at + 8 + length)
        assert zlib.crc32(kind + body) & 0xFFFFFFFF == crc, f"CRC of {kind}"
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and interlace == 0, "8-bit, not interlaced"
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def read_fnt(text):
    """Tags of a BMFont text descriptor: a list of (tag, {key: value})."""
    records = []
    for line in text.splitlines():
        parts, tag, fields = [], None, {}
        token, quoted = "", False
        for ch in line + " ":
            if ch == '"':
                quoted = not quoted
            elif ch == " " and not quoted:
                if token:
                    parts.append(token)
                token = ""
            else:
                token += ch
        if not parts:
            continue
        tag = parts[0]
        for p in parts[1:]:
            key, _, value = p.partition("=")
            fields[key] = value
        records.append((tag, fields))
    return records


def check_atlas(files, name, size, field, expect):
    records = read_fnt(files.get(name + ".fnt", b"").decode("utf-8"))
    if not expect(records, f"{name}.fnt was written"):
        return
    common = next(f for t, f in records if t == "common")
    chars = [{k: int(v) for k, v in f.items()} for t, f in records if t == "char"]
    expect(len(chars) == 95, f"{name}: 95 ASCII characters, got {len(chars)}")
    width, height, channels, rows = read_png(files[name + "_0.png"])
    expect((width, height) == (int(common["scaleW"]), int(common["scaleH"])), f"{name}: page size as described")
    expect(channels == 4, f"{name}: RGBA page")
    expect(all(rows[y][4 * x:4 * x + 3] == b"\xff\xff\xff" for y in range(0, height, 7) for x in range(0, width, 7)),
           f"{name}: white colour channels")
    alpha = [[row[4 * x + 3] for x in range(width)] for row in rows]
    covered = [[False] * width for _ in range(height)]
    for c in chars:
        inside = 0 <= c["x"] and 0 <= c["y"] and c["x"] + c["width"] <= width and c["y"] + c["height"] <= height
        expect(inside, f"{name}: char {c['id']} lies on the page")
        for y in range(c["y"], min(height, c["y"] + c["height"])):
            for x in range(c["x"], min(width, c["x"] + c["width"])):
                expect(not covered[y][x], f"{name}: char {c['id']} overlaps another at {x},{y}")
                covered[y][x] = True
    stray = sum(1 for y in range(height) for x in range(width) if alpha[y][x] and not covered[y][x])
    expect(stray == 0, f"{name}: {stray} page pixels outside every rectangle")
    is_field = any(t == "distanceField" for t, _ in records)
    expect(is_field == field, f"{name}: distance field line {'present' if field else 'absent'}")

    from fontTools.ttLib import TTFont
    font = TTFont(LIBERATION_SANS)
    scale = size / font["head"].unitsPerEm
    cmap, hmtx, glyf = font.getBestCmap(), font["hmtx"], font["glyf"]
    padding = [int(v) for v in next(f for t, f in records if t == "info")["padding"].split(",")]
    for c in chars:
        glyph = cmap[c["id"]]
        advance = hmtx[glyph][0] * scale
        expect(abs(c["xadvance"] - advance) <= 1, f"{name}: advance of {c['id']} {c['xadvance']}, font {advance:.2f}")
        g = glyf[glyph]
        if not hasattr(g, "xMin") or g.numberOfContours == 0:
            expect(c["width"] == 0, f"{name}: blank {c['id']} has no rectangle")
            continue
        # The image starts at the whole pixel left of the outline, the padding further out.
        want_left = int(g.xMin * scale // 1) - padding[3]
        expect(abs(c["xoffset"] - want_left) <= 1, f"{name}: xoffset of {c['id']} {c['xoffset']}, outline {want_left}")
        ink_width = (g.xMax - g.xMin) * scale
        expect(abs(c["width"] - padding[1] - padding[3] - ink_width) <= 2,
               f"{name}: width of {c['id']} {c['width']}, outline {ink_width:.2f} + padding")
    if not field:
        # A solid stem: the middle of "l" is fully covered, its surroundings empty.
        el = next(c for c in chars if c["id"] == ord("l"))
        middle = alpha[el["y"] + el["height"] // 2][el["x"] + el["width"] // 2]
        expect(middle == 255, f"{name}: the middle of l is covered ({middle})")
    else:
        o = next(c for c in chars if c["id"] == ord("I"))
        column = [alpha[y][o["x"] + o["width"] // 2] for y in range(o["y"], o["y"] + o["height"])]
        # Inside the stem the field passes the outline's 127.5; towards the rectangle's edge it
        # falls to 0.
        expect(max(column) > 128 and column[0] < 20 and column[-1] < 20,
               f"{name}: the field of I rises inside and falls outside ({min(column)}..{max(column)})")
