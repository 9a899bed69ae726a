"""What each pointer argument of an export points to, for the checks of the Python package.

The package wraps every export in a function that looks at each pointer argument before the
library sees it: it refuses None where the export cannot take a null pointer, and it compares the
length of an array it can measure with the number of elements the call will touch. This module
tells the generator, per export and pointer parameter:
- need: how many elements the export reads or writes there, as a Python expression over the
  export's other parameters ("1" for one record or value, "count", "3 * count", ...), or None
  when the arguments do not tell (the extent comes from a file or from what the library holds);
- nullable: whether the export accepts a null pointer there.

Most of it follows from the header itself:
- a pointer is one element unless a rule or a table entry below says otherwise;
- the header passes arrays as (address of the first element, int count): a pointer named after
  the thing a `<thing>Count` parameter counts (vertices / vertexCount, polygons / polygonCount,
  corners / cornerCount, lights / lightCount) holds that many elements, and so do the
  pointers with the header's array names next to a parameter named `count`;
- callbacks are passed by reference and every export that takes one accepts a null reference
  ("a null proc only counts", "A NULL callback is not called");
- `void*` parameters named unused or ignored are never read;
- paths are read as no file when null (the loaders show their "cannot find" message);
Where the header cannot tell, the tables below say it, each entry from the export's
documentation or, for the null checks, from the library's boundary checks.
"""
from __future__ import annotations

import dataclasses

import zarn_header as zh

# The header's names for arrays counted by a parameter named `count`.
_COUNTED_BY_COUNT = {"spheres", "boxes", "polygons", "vertices", "indices", "distances",
                     "centres", "radii", "items", "bodies", "points", "in", "out", "from",
                     "to"}
# <thing>Count -> the array it counts.
_PLURALS = {"vertex": "vertices", "polygon": "polygons", "corner": "corners", "light": "lights"}

# Extents the documentation gives in other words than "count".
NEED = {
    "MatrixPolygonMultiply": {"polygons": "last + 1"},              # polygons 0..last
    "ZarnMATRIX3ToAngleEulerXYZeX": {"angles": "3"},                # angles[0], [1] and [2]
    "GenerateTLVERTEX_CIRCLE": {"out": "count + 2"},                # must hold count + 2
    "GenerateTLVERTEX_CIRCLEeX": {"out": "count + 2"},
    "buildFromPOLY": {"out": "3 * count"},                          # write 3 * count vertices
    "buildFromPOLY2": {"out": "3 * count"},
    "FillBOx": {"boxes": "boxIndex + 1"},                           # grows boxes[boxIndex]
    "TriTriCollision": {"t1": "3", "t2": "3"},                      # three VECTORs each
    "Get3DS_MATERIAL": {"textureName": "255"},                      # room for 255 bytes
    "GetMSD3_Texture": {"name": "128"},                             # room for 128 bytes
    "GetModelMD3DataANI": {"records": "25"},                        # a caller array of 25
    "ZarnFillMDLVertex": {"texCoords": "2 * count", "positions": None},  # pair i; indexed
    "Zarn_Bezier": {"points": "n + 1"},                             # n + 1 points
    "Zarn_BezierTLVERT": {"points": "n + 1"},
    "Zarn_BezierVec2TLVERT": {"points": "n + 1"},
    "Zarn_GenerateBezierFromVec2ToTLVERT": {"points": "n + 1", "out": "steps"},
    "Zarn_GenerateLinearSpline": {"out": "count * n"},
    "Zarn_GenerateCatmullRomSpline": {"out": "(count - 1) * n"},
    "Zarn_GenerateHermiteSpline": {"out": "(count - 1) * n"},
    "Zarn_GenerateCubicSpline": {"points": "last + 1", "out": "samples"},
    "AnimateCatmullRom": {"k0": "count", "k1": "count", "k2": "count", "k3": "count"},
    "MakeBezierPatch": {"control": "width * height"},
    "CreateLightmaps": {"output": "16 * 16 * 3 * polygonCount"},
    "CreateLightmaps2": {"output": "16 * 16 * 3 * polygonCount"},
    # Room for 18 VECTORs per (whole) triangle.
    "GetShadowVERTEX": {"volume": "18 * (vertexCount // 3)"},
    "GetShadowVERTEX2": {"vertices": None, "indices": "3 * triangleCount",
                         "volume": "18 * triangleCount"},
    "GetShadowVERTEX2ex": {"volume": "18 * (vertexCount // 3)"},
    "GetShadowVERTEX2ex2": {"volume": "18 * (vertexCount // 3)"},
    "RenderBboard": {"templates": "4", "out": "6 * count"},         # four template vertices
    "RenderBboardEx": {"templates": "4", "out": "6 * count"},
    # 3 bytes per cell or pixel.
    "ZarnGenerateHeightmapFaultFormation": {"out": "3 * width * height"},
    "ZarnGenerateHeightmapParticleDeposition": {"out": "3 * width * height"},
    "Perlin_Texture": {"out": "3 * width * height"},
    "Zarn_FilterDOT3": {"src": "3 * width * height", "dst": "3 * width * height"},
    "LoadTGA": {"bytes": "count"},                                  # bytes[0..count)
    # Sized from what the library holds or reads from a file: the arguments do not tell.
    "GetMD2_MESH": {"vertices": None},
    "GetMD2_ANIMATIONS": {"records": None},
    "Get3DS_MESH": {"vertices": None},
    "Get3DS_MESHPOLY": {"polygons": None},
    "GetMSD3_Vertex": {"vertices": None},
    "GetMSD3_Triangles": {"triangles": None},
    "GetMSD3_Meshes": {"groups": None},
    "GetMSD3_MesheINDICES": {"indices": None},
    "GetMSD3_Material": {"materials": None},
    "GetModelMD3Data": {"vertices": None},
    "GetModelMDLmesh": {"strips": None, "fans": None},
    "GetModelMDLtex": {"image": None},
    "GetQ3BSP_INFO": {p: None for p in ("vertices", "faces", "leaves", "leafFaces", "nodes",
                                        "planes", "visibility", "patchNumbers",
                                        "entityPositions")},
    "GetQ3BSP_EntitiesPOS": {"entityPositions": None},
    "GetQ3BSP_Faces2": {"faces": None},
    "Draw_OctreeVERT": {"out": None},
    "Draw_OctreeFill": {"outLeafTable": None, "outVertices": None},
    "Get_OctreeNodeVERT": {"out": None},
    "MakeBezierPatchFill": {"vertices": None, "indices": None},
    "RenderWATER": {"out": None},
    "RenderWATER2": {"out": None},
    "Zarn_UpdateWaterStatic": {"out": None},
    "Zarn_AddEdge": {"edges": None},                                # *count pairs, one more
    "ZarnGenerateHeightmapMidpointDisplacement": {"out": None},     # side from size
}

# Pointers the export accepts as null, beyond the rules in the module comment (the library
# checks them at its boundary).
NULLABLE = {
    "LoadTGA": {"image", "bytes"},   # "A null image, null bytes with a positive count" fail
    "Init_Octree": {"outLeafCount", "outVertexCount"},
    "Init_OctreeVERT2": {"outLeafCount", "outVertexCount", "outNodeCount"},
    "Draw_Octree": {"frustum", "outVisibleLeaves"},   # "(-1 ... for a null frustum)"
    "Draw_SimpleOctree": {"frustum", "outVisibleLeaves"},
    "Draw_Octree2": {"frustum", "outVisibleLeaves"},
    "Draw_OctreeVERT": {"frustum", "out", "outVertexCount", "outVisibleLeaves"},
    "Draw_OctreeFill": {"outVertexCount", "outLeafCount"},
    "Get_OctreeNodeVERT": {"outVertexCount"},
    "Octree_CollisionSphere": {"outTrianglesTested"},
    "Octree_CollisionEllipsoid": {"outTrianglesTested"},
    "Octree_CollisionSphereSliding": {"outTrianglesTested"},
    "GetModelMD3": {"legsSkin", "torsoSkin", "headSkin"},
    "GetModelMD3weapon": {"weaponSkin"},
    "ZarnFillMDLVertex": {"minimum", "maximum"},
    "RenderWATER": {"boxMin", "boxMax"},
    "RenderZarnPoly": {"frustum"},   # read only for mode > 0, which a null frustum ends
    # The level family: "Output pointers that are NULL are not written".
    "GetQ3BSP_INFO": {"vertices", "faces", "leaves", "leafFaces", "nodes", "planes",
                      "visibility", "patchCount", "patchNumbers", "entityCount",
                      "entityPositions"},
    "GetQ3BSP_SetINFO": {"info"},
    "GetQ3BSP_EntitiesPOS": {"entityCount", "entityPositions"},
    "GetQ3BSP_Faces2": {"faces", "count"},
    "GetQ3FrontToBack": {"count"},
}
# Families whose exports all check every pointer for null (the physics records).
NULLABLE_FAMILIES = {"physics"}


@dataclasses.dataclass(frozen=True)
class PointerArg:
    name: str
    need: str | None   # elements, as a Python expression over the export's parameters
    nullable: bool
    const: bool        # declared const: the export only reads it


def _counted(fn: zh.Function, p: zh.Param) -> str | None:
    counts = {q.name for q in fn.params if q.type.pointers == 0 and q.type.base in
              ("int", "int32_t")}
    for stem, plural in _PLURALS.items():
        if p.name == plural and f"{stem}Count" in counts:
            return f"{stem}Count"
    if "count" in counts and p.name in _COUNTED_BY_COUNT:
        return "count"
    return None


def pointer_args(fn: zh.Function, callbacks: set[str]) -> list[PointerArg]:
    """The pointer parameters of fn with what they point to."""
    table = NEED.get(fn.name, {})
    out = []
    for p in fn.params:
        t = p.type
        if not t.pointers:
            continue
        nullable = (fn.family in NULLABLE_FAMILIES or p.name in NULLABLE.get(fn.name, ()) or
                    t.base in callbacks or (t.base == "char" and t.const))
        if t.base == "void" and (p.name.startswith("unused") or p.name.startswith("ignored")):
            out.append(PointerArg(p.name, None, True, t.const))
            continue
        if p.name in table:
            need = table[p.name]
        elif t.base in callbacks or (t.base == "char" and t.const):
            need = None
        else:
            need = _counted(fn, p) or "1"
        out.append(PointerArg(p.name, need, nullable, t.const))
    return out


def check_tables(families: list[zh.Family]) -> list[str]:
    """Entries of the tables that name no export or parameter of the header, or whose
    expressions use names that are not parameters of their export."""
    functions = {fn.name: fn for fam in families for fn in fam.functions}
    problems = []
    for table_name, table in (("NEED", NEED), ("NULLABLE", NULLABLE)):
        for export, params in table.items():
            fn = functions.get(export)
            if fn is None:
                problems.append(f"{table_name}: no export {export}")
                continue
            names = {p.name for p in fn.params}
            pointers = {p.name for p in fn.params if p.type.pointers}
            for param in params:
                if param not in pointers:
                    problems.append(f"{table_name}: {export} has no pointer parameter {param}")
            if table is NEED:
                for param, need in params.items():
                    if need is None:
                        continue
                    code = compile(need, f"{export}.{param}", "eval")
                    unknown = set(code.co_names) - names
                    if unknown:
                        problems.append(f"NEED: {export}.{param} uses {sorted(unknown)}")
    return problems
