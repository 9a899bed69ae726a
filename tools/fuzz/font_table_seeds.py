#!/usr/bin/env python3
"""Turns installed fonts into seeds of the kerning fuzz target.

Each face's GPOS, GDEF and kern tables become one input in the target's layout: two
little-endian 32-bit lengths (GPOS, GDEF), then the GPOS, GDEF and kern bytes. Faces with none of
the three tables are skipped; a face whose tables do not fit the target's longest input keeps its
GPOS cut short (the reader meets a damaged table then, which is worth seeding too). Identical
inputs are written once.

    font_table_seeds.py MAX_BYTES DEST FOLDER...
"""
import hashlib
import os
import struct
import sys

FONT_EXTENSIONS = ('.ttf', '.otf', '.ttc', '.otc')


def faces(data):
    """Offsets of the table directories of a font file (several in a collection)."""
    if data[:4] == b'ttcf' and len(data) >= 12:
        count = struct.unpack_from('>I', data, 8)[0]
        count = min(count, (len(data) - 12) // 4)
        return [struct.unpack_from('>I', data, 12 + 4 * k)[0] for k in range(count)]
    return [0]


def tables(data, directory):
    """The tables of one face by tag; tables outside the file are left out."""
    found = {}
    if directory + 12 > len(data):
        return found
    count = struct.unpack_from('>H', data, directory + 4)[0]
    for k in range(count):
        record = directory + 12 + 16 * k
        if record + 16 > len(data):
            break
        tag, _, offset, length = struct.unpack_from('>4sIII', data, record)
        if offset + length <= len(data):
            found[tag] = data[offset:offset + length]
    return found


def seed(found, limit):
    gpos, gdef, kern = (found.get(t, b'') for t in (b'GPOS', b'GDEF', b'kern'))
    if not (gpos or kern):
        return None
    room = limit - 8 - len(gdef) - len(kern)
    if room < 0:
        return None
    gpos = gpos[:room]
    return struct.pack('<II', len(gpos), len(gdef)) + gpos + gdef + kern


def main():
    limit, dest, folders = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    os.makedirs(dest, exist_ok=True)
    written = set()
    for folder in folders:
        for root, _, names in os.walk(folder):
            for name in sorted(names):
                if not name.lower().endswith(FONT_EXTENSIONS):
                    continue
                path = os.path.join(root, name)
                try:
                    with open(path, 'rb') as f:
                        data = f.read()
                except OSError:
                    continue
                for index, directory in enumerate(faces(data)):
                    content = seed(tables(data, directory), limit)
                    if content is None:
                        continue
                    digest = hashlib.sha1(content).hexdigest()
                    if digest in written:
                        continue
                    written.add(digest)
                    stem = os.path.splitext(name)[0]
                    with open(os.path.join(dest, f'{stem}-{index}'), 'wb') as out:
                        out.write(content)
    print(f'{len(written)} kerning seeds from installed fonts')


if __name__ == '__main__':
    main()
