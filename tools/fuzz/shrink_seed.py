#!/usr/bin/python3
"""Shrinks a real model or image into a small seed of the same kind, for the fuzzers.

The bulk of a player model is its animation (every vertex once per frame) and the bulk of a
skin texture its pixels; the fuzzers learn nothing more from the hundredth frame or row, but
pay for every byte on every execution. Each shrink keeps the file's structure whole and valid:

  .md2  the first 3 frames; every other table (skins, texture coordinates, triangles, GL
        commands) unchanged, their offsets moved.
  .md3  the first 2 frames of the model, its tags and every surface; surfaces, shaders,
        triangles and texture coordinates unchanged.
  .tga  the first 8 stored rows (run-length packets cut at the last pixel kept); the image ID
        and colour map unchanged, the footer dropped.

Any other file, or one already small, is copied as it is.

usage: shrink_seed.py IN OUT
"""

import shutil
import struct
import sys

MD2_FRAMES = 3
MD3_FRAMES = 2
TGA_ROWS = 8


def shrink_md2(data):
    if len(data) < 68 or data[:4] != b'IDP2':
        return None
    h = list(struct.unpack_from('<17i', data))
    frame_size, frames, ofs_frames = h[4], h[10], h[14]
    if frames <= MD2_FRAMES or frame_size <= 0:
        return None
    cut_from = ofs_frames + MD2_FRAMES * frame_size
    cut_to = ofs_frames + frames * frame_size
    if not 68 <= cut_from < cut_to <= len(data):
        return None
    h[10] = MD2_FRAMES
    for i in range(11, 17):  # offsets after the cut move down
        if h[i] >= cut_to:
            h[i] -= cut_to - cut_from
    return struct.pack('<17i', *h) + data[68:cut_from] + data[cut_to:]


MD3_HEADER = struct.Struct('<4si64s9i')
MD3_SURFACE = struct.Struct('<4s64s10i')


def shrink_md3(data):
    if len(data) < MD3_HEADER.size or data[:4] != b'IDP3':
        return None
    (ident, version, name, flags, frames, tags, surfaces, skins,
     ofs_frames, ofs_tags, ofs_surfaces, _) = MD3_HEADER.unpack_from(data)
    if frames <= MD3_FRAMES:
        return None
    keep = MD3_FRAMES
    frame_bytes = data[ofs_frames:ofs_frames + keep * 56]
    tag_bytes = data[ofs_tags:ofs_tags + keep * tags * 112]
    out_surfaces = []
    at = ofs_surfaces
    for _ in range(surfaces):
        (s_ident, s_name, s_flags, s_frames, shaders, verts, triangles,
         ofs_tri, ofs_shaders, ofs_st, ofs_xyz, ofs_end) = MD3_SURFACE.unpack_from(data, at)
        shader_bytes = data[at + ofs_shaders:at + ofs_shaders + shaders * 68]
        tri_bytes = data[at + ofs_tri:at + ofs_tri + triangles * 12]
        st_bytes = data[at + ofs_st:at + ofs_st + verts * 8]
        xyz_bytes = data[at + ofs_xyz:at + ofs_xyz + min(s_frames, keep) * verts * 8]
        o_shaders = MD3_SURFACE.size
        o_tri = o_shaders + len(shader_bytes)
        o_st = o_tri + len(tri_bytes)
        o_xyz = o_st + len(st_bytes)
        o_end = o_xyz + len(xyz_bytes)
        out_surfaces.append(MD3_SURFACE.pack(s_ident, s_name, s_flags, min(s_frames, keep), shaders,
                                             verts, triangles, o_tri, o_shaders, o_st, o_xyz, o_end)
                            + shader_bytes + tri_bytes + st_bytes + xyz_bytes)
        if ofs_end <= 0:
            break
        at += ofs_end
    body_frames = MD3_HEADER.size
    body_tags = body_frames + len(frame_bytes)
    body_surfaces = body_tags + len(tag_bytes)
    surface_bytes = b''.join(out_surfaces)
    header = MD3_HEADER.pack(ident, version, name, flags, keep, tags, len(out_surfaces), skins,
                             body_frames, body_tags, body_surfaces, body_surfaces + len(surface_bytes))
    return header + frame_bytes + tag_bytes + surface_bytes


def shrink_tga(data):
    if len(data) < 18:
        return None
    id_length, map_type, kind = data[0], data[1], data[2]
    map_length, map_entry = struct.unpack_from('<H', data, 5)[0], data[7]
    width, height = struct.unpack_from('<2H', data, 12)
    depth = data[16]
    if height <= TGA_ROWS or width == 0 or kind not in (1, 2, 3, 9, 10, 11):
        return None
    pixel_bytes = (depth + 7) // 8
    start = 18 + id_length + (map_length * ((map_entry + 7) // 8) if map_type else 0)
    wanted = width * TGA_ROWS
    if kind < 9:
        end = start + wanted * pixel_bytes
        if end > len(data):
            return None
        pixels = data[start:end]
    else:
        out, at, done = bytearray(), start, 0
        while done < wanted and at < len(data):
            packet = data[at]
            count = (packet & 0x7F) + 1
            take = min(count, wanted - done)
            if packet & 0x80:
                out.append(0x80 | (take - 1))
                out += data[at + 1:at + 1 + pixel_bytes]
                at += 1 + pixel_bytes
            else:
                out.append(take - 1)
                out += data[at + 1:at + 1 + take * pixel_bytes]
                at += 1 + count * pixel_bytes
            done += take
        pixels = bytes(out)
    header = bytearray(data[:18])
    struct.pack_into('<H', header, 14, TGA_ROWS)
    return bytes(header) + data[18:start] + pixels


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, target = sys.argv[1], sys.argv[2]
    with open(source, 'rb') as f:
        data = f.read()
    shrink = {'md2': shrink_md2, 'md3': shrink_md3, 'tga': shrink_tga}.get(source.rsplit('.', 1)[-1].lower())
    small = shrink(data) if shrink else None
    if small is None:
        shutil.copyfile(source, target)
    else:
        with open(target, 'wb') as f:
            f.write(small)
    return 0


if __name__ == '__main__':
    sys.exit(main())
