#!/usr/bin/python3
"""Runs Runefold.exe's batch mode under Wine through the project's runner and the Win32 driver
(zarn_wine_runefold) on a private X display, then reads back every file it wrote with readers written here from the
formats' documentation: TGA, BMP and RAW images, the width files and the settings file.

  check_runefold_files.py RUNNER DRIVER RUNEFOLD_EXE OUTPUT_FOLDER
"""
import base64
import os
import struct
import subprocess
import sys
import zlib

import check_runefold_atlas

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
    return condition


def run_driver(runner, driver, runefold, out_dir):
    folder = os.path.dirname(os.path.abspath(runefold))
    proc = subprocess.run([runner, "--timeout", "900", "--display", os.path.abspath(driver), os.path.basename(runefold)],
                          cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=1400)
    text = proc.stdout.decode("latin-1")
    with open(os.path.join(out_dir, "driver.log"), "w", encoding="latin-1") as f:
        f.write(text)
    sys.stderr.write(proc.stderr.decode("latin-1")[-4000:])
    if proc.returncode != 0 or "@@done" not in text:
        print(text[-4000:])
        print("driver exit code", proc.returncode)
        sys.exit(1)
    return text


def parse(text):
    files, exits, missing = {}, {}, set()
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("@@exit "):
            _, name, code = line.split()
            exits[name] = int(code)
        elif line.startswith("@@missing "):
            missing.add(line.split()[1])
        elif line.startswith("@@file "):
            _, name, size = line.split()
            chunks = []
            i += 1
            while lines[i] != "@@end":
                chunks.append(lines[i])
                i += 1
            data = base64.b64decode("".join(chunks))
            expect(len(data) == int(size), f"{name}: {len(data)} bytes decoded, {size} announced")
            files[name] = data
        i += 1
    return files, exits, missing


def tga(data, name, bits, kind):
    """Pixels of an uncompressed TGA as rows of tuples, top row first."""
    id_len, cmap_type, image_type = data[0], data[1], data[2]
    width, height, bpp, desc = struct.unpack_from("<HHBB", data, 12)
    expect(id_len == 0 and cmap_type == 0, f"{name}: no image ID and no colour map")
    expect(image_type == kind, f"{name}: image type {image_type}, want {kind}")
    expect(bpp == bits, f"{name}: {bpp} bits per pixel, want {bits}")
    expect(desc == (0x28 if bits == 32 else 0x20), f"{name}: descriptor {desc:#x}")
    step = bits // 8
    expect(len(data) == 18 + width * height * step, f"{name}: size {len(data)} for {width}x{height}")
    rows = []
    for y in range(height):
        start = 18 + y * width * step
        rows.append([tuple(data[start + x * step:start + (x + 1) * step]) for x in range(width)])
    return width, height, rows


def bmp(data, name):
    expect(data[:2] == b"BM", f"{name}: BM signature")
    size, offset = struct.unpack_from("<I4xI", data, 2)
    header, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    expect(size == len(data), f"{name}: file size field {size} of {len(data)}")
    expect(header == 40 and planes == 1 and bits == 24 and compression == 0, f"{name}: 24-bit BI_RGB bitmap")
    stride = (width * 3 + 3) & ~3
    expect(len(data) == offset + stride * abs(height), f"{name}: pixel data size")
    rows = []
    for r in range(abs(height)):
        y = abs(height) - 1 - r if height > 0 else r
        start = offset + y * stride
        rows.append([tuple(data[start + x * 3:start + x * 3 + 3]) for x in range(width)])
    return width, abs(height), rows


def abc_records(data, name):
    expect(len(data) == 2048, f"{name}: 2048 bytes")
    return [struct.unpack_from("<hhhh", data, 8 * i) for i in range(256)]


def round_half_even(value):
    return int(round(value))  # Python rounds halves to even


def ini_values(data, name):
    text = data.decode("cp1252")
    expect(text.endswith("\r\n"), f"{name}: CR LF line ends")
    section, values = None, {}
    for line in text.split("\r\n"):
        if line.startswith("["):
            section = line.strip("[]")
        elif "=" in line:
            key, value = line.split("=", 1)
            values[(section, key)] = value
    return values


def check_layout(rows, records, cell, align_of, name):
    """Every ink pixel lies in the black box of a character drawn in its row band (x + abcA to
    x + abcA + abcB, one pixel of slack), and every character with a black box left ink in it."""
    size = len(rows)
    for i, (x, a, b, c) in enumerate(records):
        advance = a + b + c
        left = cell * (i % 16)
        want = {0: left, 1: left + cell - advance, 2: left + round_half_even((cell - advance) / 2)}[align_of(i)]
        expect(x == want, f"{name}: cell {i} drawn at x {x}, the layout gives {want} (advance {advance})")
    for band in range(16):
        spans = [(records[i][0] + records[i][1] - 1, records[i][0] + records[i][1] + records[i][2] + 1)
                 for i in range(band * 16, band * 16 + 16)]
        stray = 0
        for y in range(band * cell, band * cell + cell):
            for x in range(size):
                if rows[y][x] != (0,) and rows[y][x] != (0, 0, 0) and not any(lo <= x <= hi for lo, hi in spans):
                    stray += 1
        # Descenders and accents of the band above or below may reach in; nothing more.
        expect(stray <= cell * 2, f"{name}: band {band} has {stray} ink pixels outside every black box")


def write_png(path, rows):
    """An 8-bit RGB PNG of rows of (b, g, r) pixels."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(c for p in row for c in (p[2], p[1], p[0])) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def check_window(files, exits, out_dir, log):
    """The window's picture: the form's size from its twips (8490 x 6300 at 15 twips a pixel) and
    the 256 x 256 sheet with its yellow grid drawn in the view; closing wrote the settings."""
    if not expect("window.bmp" in files, "a picture of the window was taken"):
        return
    w, h, rows = bmp(files["window.bmp"], "window.bmp")
    write_png(os.path.join(out_dir, "runefold_window.png"), rows)
    expect(abs(w - 566) <= 20 and abs(h - 420) <= 40, f"the window is about 566 x 420 pixels, got {w} x {h}")
    yellow = sum(p == (0, 255, 255) for row in rows for p in row)
    black = sum(p == (0, 0, 0) for row in rows for p in row)
    expect(yellow > 2 * 15 * 240, f"the sheet's grid shows in the window ({yellow} yellow pixels)")
    expect(black > 256 * 256 // 2, f"the sheet's black background shows ({black} black pixels)")
    expect(exits.get("window") == 0, f"the window closed with exit code 0, got {exits.get('window')}")
    settings = ini_values(files.get("window.ini", b""), "window.ini")
    for key, value in [("TextureListIdx", "2"), ("DrawGrid", "1"), ("Align0", "0"), ("Align1", "2"),
                       ("AutoFontSize0", "1"), ("CharacterSetMode", "0"), ("FontSmoothing", "0")]:
        expect(settings.get(("Settings", key)) == value, f"window.ini: {key}={settings.get(('Settings', key))}, want {value}")
    expect(settings.get(("Settings", "Font1"), "").startswith("Liberation Serif"), "window.ini: Font1 kept")
    expect("@@whatsnew shown" in log, "the first start showed the release notes")
    expect(settings.get(("Settings", "Version")) == "1", f"window.ini: Version={settings.get(('Settings', 'Version'))}, want 1")
    size0 = settings.get(("Settings", "Size0"), "")
    expect(size0.replace(".", "", 1).isdigit() and float(size0) > 1, f"window.ini: the fitted size was shown ({size0!r})")


def main():
    runner, driver, runefold, out_dir = sys.argv[1:5]
    os.makedirs(out_dir, exist_ok=True)
    log = run_driver(runner, driver, runefold, out_dir)
    files, exits, missing = parse(log)
    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)

    for run in ("grid", "tga8", "raw", "tga32", "bmp", "appdata", "fonts"):
        expect(exits.get(run) == 0, f"run {run}: exit code {exits.get(run)}; stderr: {files.get(run + '.stderr', b'')!r}")
    expect(exits.get("refused") == 2, f"a texture of 300 is refused with exit code 2, got {exits.get('refused')}")
    expect(b"Invalid value for --texture" in files.get("refused.stderr", b""), "the refusal names --texture")
    expect("refused.tga" in missing, "a refused run writes no image")

    fonts = files.get("fonts.stdout", b"").decode("utf-8").splitlines()
    expect("Liberation Sans" in fonts, "--list-fonts lists Liberation Sans")
    expect(fonts == sorted(fonts, key=str.lower), "--list-fonts is sorted without regard to case")
    expect(b"(automatic)" in files.get("grid.stdout", b""), "the automatic size is reported")
    for run in ("grid", "tga8"):
        expect(b"using Liberation Sans" in files.get(run + ".stderr", b""),
               f"run {run}: the stand-in for Arial is named on standard error")

    # The grid sheet: 24-bit TGA, yellow grid lines on the cell edges, centred characters.
    w, h, grid = tga(files["grid.tga"], "grid.tga", 24, 2)
    expect((w, h) == (256, 256), "grid.tga is 256 x 256")
    yellow = (0, 255, 255)
    on_lines = sum(grid[y][x] == yellow for k in range(16) for y in range(256) for x in [16 * k]) + \
        sum(grid[y][x] == yellow for k in range(16) for x in range(256) for y in [16 * k])
    expect(on_lines > 0.9 * 2 * 16 * 256, f"grid lines are yellow ({on_lines} of {2 * 16 * 256} pixels)")
    off_lines = sum(grid[y][x] == yellow for y in range(256) for x in range(256) if x % 16 and y % 16)
    expect(off_lines == 0, f"no yellow off the grid lines ({off_lines})")
    colours = {p for row in grid for p in row}
    expect(colours <= {(0, 0, 0), (255, 255, 255), yellow}, f"hard edges: only three colours, got {len(colours)}")
    records = abc_records(files["grid.dat"], "grid.dat")
    no_grid = [[(0, 0, 0) if p == yellow else p for p in row] for row in grid]
    check_layout(no_grid, records, 16, lambda i: 2, "grid.tga")
    expect(all(records[i][2] > 0 for i in range(256) if 33 <= i % 128 + 32 <= 126),
           "every printable ASCII character has a black box")

    # Left- and right-aligned sheet in three formats: the same pixels.
    w, h, gray = tga(files["tga8.tga"], "tga8.tga", 8, 3)
    flat = bytes(p[0] for row in gray for p in row)
    expect(set(flat) <= {0, 255}, "the 8-bit sheet has hard edges")
    raw = files["raw.raw"]
    expect(len(raw) == 65536, "the RAW file is exactly 256 x 256 bytes")
    expect(raw == flat[::-1], "the bottom-right RAW is the top-left sheet turned by 180 degrees")
    _, _, rgba = tga(files["tga32.tga"], "tga32.tga", 32, 2)
    expect(all(p[:3] == (255, 255, 255) for row in rgba for p in row), "the 32-bit TGA is white everywhere")
    expect(bytes(p[3] for row in rgba for p in row) == bytes(v or 1 for v in flat),
           "its alpha is the coverage, never 0")
    widths = files["tga8.dat"]
    expect(len(widths) == 256, "the byte width file has 256 bytes")
    ini_text = files["raw.ini"].decode("ascii")
    lines = ini_text.split("\r\n")
    expect(lines[0] == "[Char Widths]" and len(lines) == 258 and lines[-1] == "", "the INI widths have 257 lines")
    expect(lines[1:257] == [f"{i}={widths[i]}" for i in range(256)], "the INI widths equal the byte widths")
    expect(widths[0] > 0 and widths[128] > 0, "both spaces have a width")
    expect(widths[ord("W") - 32] > widths[ord("i") - 32], "W is wider than i")

    # Full character set, smooth, as a bitmap.
    w, h, pixels = bmp(files["bmp.bmp"], "bmp.bmp")
    expect((w, h) == (128, 128), "bmp.bmp is 128 x 128")
    records = abc_records(files["bmp.dat"], "bmp.dat")
    for i in range(256):
        advance = sum(records[i][1:])
        want = 8 * (i % 16) + round_half_even((8 - advance) / 2)
        expect(records[i][0] == want, f"bmp.dat: cell {i} at x {records[i][0]}, want {want}")
    ink = sum(p != (0, 0, 0) for row in pixels for p in row)
    expect(ink > 500, f"the full sheet has ink ({ink} pixels)")

    # Settings: next to the program, and in the application-data folder when that place is a folder.
    expect("prog1.ini" in files, "the settings file next to the program was written")
    settings = ini_values(files.get("prog1.ini", b""), "prog1.ini")
    for key, value in [("TextureListIdx", "2"), ("DrawGrid", "1"), ("FontSmoothing", "0"), ("CharacterSetMode", "0"),
                       ("Align0", "2"), ("AutoFontSize0", "1"), ("GridColor", "65535"), ("ForegroundColor", "16777215"),
                       ("BackgroundColor", "0"), ("Bold1", "0")]:
        expect(settings.get(("Settings", key)) == value, f"prog1.ini: {key}={settings.get(('Settings', key))}, want {value}")
    size0 = settings.get(("Settings", "Size0"), "")
    expect(size0.replace(".", "", 1).isdigit() and float(size0) > 1, f"prog1.ini: Size0 is the fitted size ({size0!r})")
    expect(settings.get(("Settings", "Font1"), "").startswith("Liberation Serif"), "prog1.ini: Font1 is Liberation Serif")
    expect("appdata.ini" in files, "the settings went to %APPDATA%\\Runefold when the program's place is a folder")
    settings = ini_values(files.get("appdata.ini", b""), "appdata.ini")
    for key, value in [("TextureListIdx", "0"), ("Size0", "12"), ("Bold0", "1"), ("AutoFontSize0", "0")]:
        expect(settings.get(("Settings", key)) == value, f"appdata.ini: {key}={settings.get(('Settings', key))}, want {value}")

    check_window(files, exits, out_dir, log)
    for run in ("atlas", "sdf"):
        expect(exits.get(run) == 0, f"run {run}: exit code {exits.get(run)}; stderr: {files.get(run + '.stderr', b'')!r}")
    check_runefold_atlas.check_atlas(files, "atlas", 32, False, expect)
    check_runefold_atlas.check_atlas(files, "sdf", 24, True, expect)

    for f in failures:
        print("FAIL:", f)
    print(f"{len(failures)} failures; files in {out_dir}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
