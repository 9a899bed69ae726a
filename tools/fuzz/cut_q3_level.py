#!/usr/bin/python3
"""Cuts small, self-consistent pieces out of a Quake III level, as seeds for the level fuzzer.

A whole level is 0.8 to 11 MB, most of it lightmaps, light volumes and vertices; the fuzzer
runs at a few executions per second on one and every mutation copies megabytes. A piece is one
subtree of the level's BSP tree with everything it refers to renumbered: its nodes, leaves,
leaf faces and brushes, the faces with their vertices and mesh vertices, the brushes with their
sides, the planes and textures in use, the visibility rows of its clusters and the entities that
stand inside it. Lightmaps, light volumes and effects are left out (faces then name no lightmap).
So each piece is a real level in miniature, a few tens of kilobytes, that loads like the whole
one and keeps its tree, patches, brushes and visibility.

After the lumps the piece carries a 48-byte trailer of four query points (engine axes) inside
its box, which the level fuzzer reads from the last 48 bytes of its input.

usage: cut_q3_level.py LEVEL.bsp OUTDIR [--max-bytes N]
Writes OUTDIR/<level>-<n>.bsp for each piece that fits in N bytes (default 65536).
"""

import argparse
import os
import struct
import sys

LUMPS = 17
HEADER = 8 + LUMPS * 8
(ENTITIES, TEXTURES, PLANES, NODES, LEAVES, LEAF_FACES, LEAF_BRUSHES, MODELS, BRUSHES,
 BRUSH_SIDES, VERTICES, MESH_VERTICES, EFFECTS, FACES, LIGHTMAPS, LIGHT_VOLUMES, VISIBILITY) = range(17)

NODE = struct.Struct('<9i')     # plane, front, back, min[3], max[3]
LEAF = struct.Struct('<12i')    # cluster, area, min[3], max[3], leafFace, n, leafBrush, n
FACE = struct.Struct('<8i')     # texture, effect, type, vertex, n, meshVertex, n, lightmap
BRUSH = struct.Struct('<3i')    # side, n, texture
SIDE = struct.Struct('<2i')     # plane, texture
RECORD = {TEXTURES: 72, PLANES: 16, NODES: 36, LEAVES: 48, LEAF_FACES: 4, LEAF_BRUSHES: 4,
          BRUSHES: 12, BRUSH_SIDES: 8, VERTICES: 44, MESH_VERTICES: 4, FACES: 104}


class Level:
    def __init__(self, data):
        if len(data) < HEADER or data[:4] != b'IBSP':
            raise ValueError('not a Quake III level')
        self.data = data
        entries = struct.unpack_from('<34i', data, 8)
        self.lumps = []
        for i in range(LUMPS):
            offset, length = entries[2 * i], entries[2 * i + 1]
            if offset < 0 or length < 0 or offset + length > len(data):
                raise ValueError('lump %d does not fit the file' % i)
            self.lumps.append(data[offset:offset + length])

    def records(self, lump):
        size = RECORD[lump]
        raw = self.lumps[lump]
        return [raw[i:i + size] for i in range(0, len(raw) - size + 1, size)]


def leaf_counts(nodes):
    """Leaves below every node (iterative, so deep trees need no recursion)."""
    counts = [0] * len(nodes)
    order, stack = [], [0] if nodes else []
    while stack:
        n = stack.pop()
        order.append(n)
        for child in NODE.unpack(nodes[n])[1:3]:
            if 0 <= child < len(nodes):
                stack.append(child)
    for n in reversed(order):
        total = 0
        for child in NODE.unpack(nodes[n])[1:3]:
            if child < 0:
                total += 1
            elif child < len(nodes):
                total += counts[child]
        counts[n] = total
    return counts


def subtree(nodes, root):
    """Nodes of the subtree in preorder and the leaves it reaches, in the order met."""
    kept_nodes, kept_leaves, stack = [], [], [root]
    while stack:
        n = stack.pop()
        if n < 0:
            kept_leaves.append(-(n + 1))
            continue
        if n >= len(nodes):
            continue
        kept_nodes.append(n)
        front, back = NODE.unpack(nodes[n])[1:3]
        stack.extend((back, front))
    return kept_nodes, kept_leaves


class Index:
    """Old index -> new index, in the order first met."""

    def __init__(self):
        self.map = {}
        self.order = []

    def add(self, old):
        if old not in self.map:
            self.map[old] = len(self.order)
            self.order.append(old)
        return self.map[old]


def entities_inside(text, box, limit=24):
    """The worldspawn block and up to `limit` blocks whose origin lies inside the box."""
    blocks, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c == '{':
            if depth == 0:
                start = i
            depth += 1
        elif c == '}' and depth:
            depth -= 1
            if depth == 0:
                blocks.append(text[start:i + 1])
    kept = blocks[:1]
    for block in blocks[1:]:
        for line in block.splitlines():
            parts = line.replace('"', ' ').split()
            if len(parts) == 4 and parts[0] == 'origin':
                try:
                    p = [float(v) for v in parts[1:]]
                except ValueError:
                    break
                if all(box[0][a] <= p[a] <= box[1][a] for a in range(3)):
                    kept.append(block)
                break
        if len(kept) > limit:
            break
    return ('\n'.join(kept) + '\n').encode('latin-1') + b'\0'


def cut(level, root):
    nodes = level.records(NODES)
    leaves = level.records(LEAVES)
    faces = level.records(FACES)
    brushes = level.records(BRUSHES)
    sides = level.records(BRUSH_SIDES)
    vertices = level.records(VERTICES)
    leaf_faces = [v[0] for v in struct.iter_unpack('<i', level.lumps[LEAF_FACES][:len(level.lumps[LEAF_FACES]) // 4 * 4])]
    leaf_brushes = [v[0] for v in struct.iter_unpack('<i', level.lumps[LEAF_BRUSHES][:len(level.lumps[LEAF_BRUSHES]) // 4 * 4])]
    mesh_vertices = level.lumps[MESH_VERTICES]
    planes, textures = Index(), Index()
    face_index, brush_index, cluster_index = Index(), Index(), Index()

    kept_nodes, kept_leaves = subtree(nodes, root)
    node_new = {old: new for new, old in enumerate(kept_nodes)}
    leaf_new = {}
    for old in kept_leaves:
        leaf_new.setdefault(old, len(leaf_new))

    out_nodes = []
    for old in kept_nodes:
        plane, front, back, *box = NODE.unpack(nodes[old])
        children = []
        for c in (front, back):
            if c < 0:
                children.append(-(leaf_new[-(c + 1)] + 1) if -(c + 1) in leaf_new else c)
            else:
                children.append(node_new.get(c, len(kept_nodes)))
        out_nodes.append(NODE.pack(planes.add(plane), *children, *box))

    out_leaves, out_leaf_faces, out_leaf_brushes = [], [], []
    for old in sorted(leaf_new, key=leaf_new.get):
        if old >= len(leaves):
            out_leaves.append(LEAF.pack(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))
            continue
        cluster, area, *box, first_face, face_count, first_brush, brush_count = LEAF.unpack(leaves[old])
        new_cluster = cluster_index.add(cluster) if cluster >= 0 else -1
        lf_start = len(out_leaf_faces)
        for f in leaf_faces[first_face:first_face + face_count]:
            if 0 <= f < len(faces):
                out_leaf_faces.append(face_index.add(f))
        lb_start = len(out_leaf_brushes)
        for b in leaf_brushes[first_brush:first_brush + brush_count]:
            if 0 <= b < len(brushes):
                out_leaf_brushes.append(brush_index.add(b))
        out_leaves.append(LEAF.pack(new_cluster, area, *box, lf_start, len(out_leaf_faces) - lf_start,
                                    lb_start, len(out_leaf_brushes) - lb_start))

    out_faces, out_vertices, out_mesh = [], [], bytearray()
    for old in face_index.order:
        raw = bytearray(faces[old])
        texture, _, kind, first_vertex, vertex_count, first_mesh, mesh_count, _ = FACE.unpack_from(raw)
        new_vertex = len(out_vertices)
        out_vertices.extend(vertices[max(first_vertex, 0):max(first_vertex, 0) + max(vertex_count, 0)])
        new_mesh = len(out_mesh) // 4
        out_mesh += mesh_vertices[max(first_mesh, 0) * 4:(max(first_mesh, 0) + max(mesh_count, 0)) * 4]
        FACE.pack_into(raw, 0, textures.add(texture) if texture >= 0 else texture, -1, kind, new_vertex,
                       len(out_vertices) - new_vertex, new_mesh, len(out_mesh) // 4 - new_mesh, -1)
        out_faces.append(bytes(raw))

    out_brushes, out_sides = [], []
    for old in brush_index.order:
        first, count, texture = BRUSH.unpack(brushes[old])
        new_first = len(out_sides)
        for s in sides[first:first + max(count, 0)]:
            plane, side_texture = SIDE.unpack(s)
            out_sides.append(SIDE.pack(planes.add(plane), textures.add(side_texture) if side_texture >= 0 else side_texture))
        out_brushes.append(BRUSH.pack(new_first, len(out_sides) - new_first,
                                      textures.add(texture) if texture >= 0 else texture))

    all_planes = level.records(PLANES)
    all_textures = level.records(TEXTURES)
    out_planes = [all_planes[p] if 0 <= p < len(all_planes) else bytes(16) for p in planes.order]
    out_textures = [all_textures[t] if 0 <= t < len(all_textures) else bytes(72) for t in textures.order]

    visibility = b''
    if len(level.lumps[VISIBILITY]) >= 8:
        clusters, row = struct.unpack_from('<2i', level.lumps[VISIBILITY])
        bits = level.lumps[VISIBILITY][8:]
        count = len(cluster_index.order)
        new_row = ((count + 63) & ~63) >> 3
        rows = []
        for a in cluster_index.order:
            out = bytearray(new_row)
            for new_b, b in enumerate(cluster_index.order):
                if 0 <= a < clusters and 0 <= b < clusters and bits[a * row + (b >> 3)] & (1 << (b & 7)):
                    out[new_b >> 3] |= 1 << (new_b & 7)
            rows.append(bytes(out))
        visibility = struct.pack('<2i', count, new_row) + b''.join(rows)

    box = NODE.unpack(nodes[root])[3:]
    lo, hi = box[:3], box[3:]
    entities = entities_inside(level.lumps[ENTITIES].split(b'\0')[0].decode('latin-1'), (lo, hi))
    model = struct.pack('<6f4i', *[float(v) for v in lo], *[float(v) for v in hi],
                        0, len(out_faces), 0, len(out_brushes))

    lumps = [b''] * LUMPS
    lumps[ENTITIES] = entities
    lumps[TEXTURES] = b''.join(out_textures)
    lumps[PLANES] = b''.join(out_planes)
    lumps[NODES] = b''.join(out_nodes)
    lumps[LEAVES] = b''.join(out_leaves)
    lumps[LEAF_FACES] = struct.pack('<%di' % len(out_leaf_faces), *out_leaf_faces)
    lumps[LEAF_BRUSHES] = struct.pack('<%di' % len(out_leaf_brushes), *out_leaf_brushes)
    lumps[MODELS] = model
    lumps[BRUSHES] = b''.join(out_brushes)
    lumps[BRUSH_SIDES] = b''.join(out_sides)
    lumps[VERTICES] = b''.join(out_vertices)
    lumps[MESH_VERTICES] = bytes(out_mesh)
    lumps[FACES] = b''.join(out_faces)
    lumps[VISIBILITY] = visibility

    header = bytearray(level.data[:8])
    body = bytearray()
    for data in lumps:
        header += struct.pack('<2i', HEADER + len(body), len(data))
        body += data
        body += bytes(-len(body) % 4)

    # Query points in engine axes (x, z, -y): the centre, two corners pulled inwards and one
    # point above the centre, so traces cross the piece.
    centre = [(a + b) / 2 for a, b in zip(lo, hi)]
    inner = [(3 * a + b) / 4 for a, b in zip(lo, hi)]
    outer = [(a + 3 * b) / 4 for a, b in zip(lo, hi)]
    above = [centre[0], centre[1], hi[2] - 8]
    trailer = b''.join(struct.pack('<3f', p[0], p[2], -p[1]) for p in (centre, inner, outer, above))
    return bytes(header + body + trailer)


def maximal_subtrees(nodes, counts, budget):
    """Nodes whose subtree has at most `budget` leaves while their parent's has more."""
    found, stack = [], [0] if nodes else []
    while stack:
        n = stack.pop()
        if counts[n] <= budget:
            found.append(n)
            continue
        for child in NODE.unpack(nodes[n])[1:3]:
            if 0 <= child < len(nodes):
                stack.append(child)
    return found


def pieces(level, max_bytes):
    """Up to three pieces: the subtree with the most patch faces, the one with the most brushes
    and the largest one, each as large as fits in max_bytes."""
    nodes = level.records(NODES)
    if not nodes:
        return []
    counts = leaf_counts(nodes)
    faces = level.records(FACES)
    leaves = level.records(LEAVES)
    leaf_faces = level.lumps[LEAF_FACES]

    def score(root):
        _, kept_leaves = subtree(nodes, root)
        patches, brush_refs = set(), 0
        for leaf in kept_leaves:
            if leaf >= len(leaves):
                continue
            first, count, _, brush_count = LEAF.unpack(leaves[leaf])[8:12]
            brush_refs += brush_count
            for i in range(first, first + count):
                f = struct.unpack_from('<i', leaf_faces, i * 4)[0] if 0 <= i < len(leaf_faces) // 4 else -1
                if 0 <= f < len(faces) and FACE.unpack_from(faces[f])[2] == 2:
                    patches.add(f)
        return len(patches), brush_refs, len(kept_leaves)

    chosen = {}
    for budget in (256, 128, 64, 32, 16):
        candidates = [r for r in maximal_subtrees(nodes, counts, budget) if counts[r] >= 2]
        if not candidates:
            continue
        scored = [(score(r), r) for r in candidates]
        for key in (0, 1, 2):
            if key in chosen:
                continue
            (_, root) = max(scored, key=lambda s: (s[0][key], s[0][2]))
            data = cut(level, root)
            if len(data) <= max_bytes:
                chosen[key] = data
    return list(dict.fromkeys(chosen.values()))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('level')
    parser.add_argument('outdir')
    parser.add_argument('--max-bytes', type=int, default=65536)
    args = parser.parse_args()
    with open(args.level, 'rb') as f:
        data = f.read()
    try:
        level = Level(data)
    except ValueError as e:
        print('%s: %s' % (args.level, e), file=sys.stderr)
        return 1
    os.makedirs(args.outdir, exist_ok=True)
    name = os.path.splitext(os.path.basename(args.level))[0]
    made = pieces(level, args.max_bytes)
    for i, piece in enumerate(made):
        with open(os.path.join(args.outdir, '%s-%d.bsp' % (name, i)), 'wb') as f:
            f.write(piece)
    print('%s: %d pieces' % (name, len(made)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
