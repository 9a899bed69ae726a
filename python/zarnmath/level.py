"""Quake III levels: the library's level context as a Python object."""
from __future__ import annotations

import ctypes
import os
import struct
from typing import Sequence, Union

from . import _bindings as B
from ._context import Held
from ._loaded import F

__all__ = ["Level", "LevelError", "FACE_TYPES"]

Point = Union[B.VECTOR, Sequence[float]]

FACE_TYPES = {1: "polygon", 2: "patch", 3: "mesh", 4: "billboard"}

_LUMPS = 17
_HEADER = struct.Struct("<4si" + "ii" * _LUMPS)
# Lumps whose lengths size the arrays GetQ3BSP_INFO fills.
_ENTITIES, _PLANES, _NODES, _LEAVES, _LEAF_FACES, _VERTICES, _FACES, _VISIBILITY = (
    0, 2, 3, 4, 5, 10, 13, 16)
_SIZING = (_ENTITIES, _PLANES, _NODES, _LEAVES, _LEAF_FACES, _VERTICES, _FACES, _VISIBILITY)


class LevelError(ValueError):
    pass


def _vector(p: Point) -> B.VECTOR:
    if isinstance(p, B.VECTOR):
        return p
    x, y, z = p
    return B.VECTOR(x, y, z)


def lump_lengths(path) -> list[int]:
    """The 17 lump lengths of a level file; those that size GetQ3BSP_INFO's arrays are checked
    to lie inside the file, so no array is sized from a count the file cannot hold."""
    with open(path, "rb") as f:
        head = f.read(_HEADER.size)
        size = os.fstat(f.fileno()).st_size
    if len(head) < _HEADER.size:
        raise LevelError(f"{os.fsdecode(path)}: too short for a level header")
    values = _HEADER.unpack(head)[2:]
    lengths = []
    for lump in range(_LUMPS):
        offset, length = values[2 * lump], values[2 * lump + 1]
        if lump in _SIZING and (offset < 0 or length < 0 or offset + length > size):
            raise LevelError(f"{os.fsdecode(path)}: lump {lump} lies outside the file")
        lengths.append(max(length, 0))
    return lengths


class Level(Held):
    """A Quake III BSP level loaded with GetQ3BSP_INFO (positions in the engine's axes).

    The arrays are the converted lumps as the library hands them out (ctypes arrays of the
    Q3BSP_ records); entities lists the entity origins. The library holds one level at a time:
    loading another, or close() (GetQ3BSP_Free), ends this one's queries."""

    _kind = "level"

    def __init__(self, path, *, patches: bool = True, tessellation: int = 8):
        self.path = os.fsdecode(path)
        encoded = os.fsencode(path)
        lengths = lump_lengths(encoded)
        self.vertices = (B.Q3BSP_VERTEX * (lengths[_VERTICES] // ctypes.sizeof(B.Q3BSP_VERTEX)))()
        self.faces = (B.Q3BSP_FACE * (lengths[_FACES] // ctypes.sizeof(B.Q3BSP_FACE)))()
        self.leaves = (B.Q3BSP_LEAF * (lengths[_LEAVES] // ctypes.sizeof(B.Q3BSP_LEAF)))()
        self.leaf_faces = (ctypes.c_int32 * (lengths[_LEAF_FACES] // 4))()
        self.nodes = (B.Q3BSP_NODE * (lengths[_NODES] // ctypes.sizeof(B.Q3BSP_NODE)))()
        self.planes = (B.Q3BSP_PLANE * (lengths[_PLANES] // ctypes.sizeof(B.Q3BSP_PLANE)))()
        self.visibility = (ctypes.c_uint8 * lengths[_VISIBILITY])()
        self.patch_numbers = (ctypes.c_int32 * len(self.faces))()
        # Sized from the count GetQ3BSP_EntitiesPOS gives: any line whose first word holds
        # "origin" counts, so the text's length alone sets no safe bound.
        entities = (B.VECTOR * max(F.GetQ3BSP_EntitiesPOS(encoded, None, None), 0))()
        patch_count, entity_count = ctypes.c_int32(), ctypes.c_int32()
        loaded = F.GetQ3BSP_INFO(encoded, self.vertices, self.faces, self.leaves, self.leaf_faces,
                                 self.nodes, self.planes, self.visibility, int(bool(patches)),
                                 tessellation, ctypes.byref(patch_count), self.patch_numbers,
                                 ctypes.byref(entity_count), entities)
        if not loaded:
            raise LevelError(f"{self.path}: not a level the library can load")
        self._take()
        self.patch_count = patch_count.value
        self.entities = [entities[i].copy() for i in range(entity_count.value)]

    def close(self) -> None:
        """Releases the level context (GetQ3BSP_Free); the arrays stay readable."""
        if self.is_current:
            F.GetQ3BSP_Free()
            self._release()

    # ---- visibility ----------------------------------------------------------------------------

    def visible_faces(self, camera: Point, frustum: B.FRUSTUM) -> list[int]:
        """Faces seen from camera inside frustum, each once (GetQ3BSP_Faces2)."""
        self._check()
        faces = (ctypes.c_int32 * len(self.faces))()
        count = ctypes.c_int32()
        F.GetQ3BSP_Faces2(_vector(camera), frustum, faces, ctypes.byref(count))
        return faces[:count.value]

    def visible_faces_front_to_back(self, camera: Point, frustum: B.FRUSTUM) -> list[int]:
        """The same walk nearer side first, through the face callback (GetQ3FrontToBack)."""
        self._check()
        seen: list[int] = []
        proc = B.ZarnQ3FaceProc(seen.append)
        unused = ctypes.c_int32()
        F.GetQ3FrontToBack(_vector(camera), frustum, ctypes.byref(proc), ctypes.byref(unused))
        return seen

    # ---- collision -----------------------------------------------------------------------------

    def trace_line(self, start: Point, end: Point) -> B.Q3BSP_TRACE:
        """Traces a point from start to end against the solid brushes; fraction < 1 when
        stopped."""
        self._check()
        trace = B.Q3BSP_TRACE()
        F.GetQ3BSP_CollisionLine(_vector(start), _vector(end), trace)
        return trace

    def trace_sphere(self, start: Point, end: Point, radius: float) -> B.Q3BSP_TRACE:
        """Traces a sphere of radius from start to end."""
        self._check()
        trace = B.Q3BSP_TRACE()
        F.GetQ3BSP_CollisionSphere(_vector(start), _vector(end), radius, trace)
        return trace

    def slide_sphere(self, start: Point, movement: Point, radius: float) -> B.VECTOR:
        """Where a sphere at start ends up when it moves by movement, sliding along what it
        meets (GetQ3BSP_CollisionSphereSlide)."""
        self._check()
        trace = B.Q3BSP_TRACE()
        F.GetQ3BSP_CollisionSphereSlide(_vector(start), _vector(movement), radius, trace, None)
        return trace.finalPosition.copy()

    def in_solid(self, point: Point) -> bool:
        """True when point lies inside a solid brush (GetQ3BSP_SimpleCollision)."""
        self._check()
        return bool(F.GetQ3BSP_SimpleCollision(_vector(point)))
