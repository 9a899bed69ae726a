"""MD2 and MilkShape 3D models as Python objects."""
from __future__ import annotations

import ctypes
import errno
import os
import struct
from typing import NamedTuple

from . import _bindings as B
from ._context import Held
from ._loaded import F

__all__ = ["MD2Model", "MD2Animation", "MS3DModel", "ModelError", "ModelFileNotFound"]

_MD2_HEADER = struct.Struct("<4s16i")
_MD2_TRIANGLE_BYTES = 12
_MD2_FRAME_NAME = struct.Struct("<24x16s")   # scale and translate, then the name


class ModelError(ValueError):
    """A file the library cannot load as the model asked for."""


class ModelFileNotFound(FileNotFoundError, ModelError):
    """The model file does not exist. Both a FileNotFoundError (an OSError with errno ENOENT and
    the file name) and a ModelError, so `except ModelError` written for the earlier answer still
    catches it."""


def _not_found(path: str) -> ModelFileNotFound:
    return ModelFileNotFound(errno.ENOENT, "no such model file", path)


def _md2_base_name(name: str) -> str:
    """A frame name without its number, as the library splits it: the number starts at the
    first digit among the last two characters (stand01 -> stand, attack123 -> attack1)."""
    for p, c in enumerate(name):
        if c.isdigit() and p >= len(name) - 2:
            return name[:p]
    return name


class MD2Animation(NamedTuple):
    """Frames start .. end - 1 (end is exclusive, as in range(start, end))."""
    name: str
    start: int
    end: int


class MD2Model(Held):
    """An MD2 model in the library's MD2 staging model (GetMD2_MODEL). One MD2 model is held
    at a time: a newer MD2Model or close() (FreeMD2) ends this one's frames."""

    _kind = "md2"

    def __init__(self, path):
        self.path = os.fsdecode(path)
        encoded = os.fsencode(path)
        if not F.GetMD2_MODEL(encoded):
            if not os.path.exists(encoded):
                raise _not_found(self.path)
            raise ModelError(f"{self.path}: not an MD2 model the library can load")
        self._take()
        # The counts the frames are sized with, from the header the library has just accepted.
        with open(encoded, "rb") as f:
            header = f.read(_MD2_HEADER.size)
            size = os.fstat(f.fileno()).st_size
        fields = _MD2_HEADER.unpack(header)
        self.triangle_count, self.frame_count = fields[8], fields[10]
        frame_size, frames_at = fields[4], fields[14]
        if not (0 <= self.triangle_count <= size // _MD2_TRIANGLE_BYTES
                and 0 <= self.frame_count <= size):
            raise ModelError(f"{self.path}: counts do not fit the file")
        records = (B.ZARN_MD2_ANIMATION * max(self.frame_count, 1))()
        count = ctypes.c_int32()
        self.animations: list[MD2Animation] = []
        if F.GetMD2_ANIMATIONS(encoded, records, ctypes.byref(count)):
            self.animations = [MD2Animation(r.name.decode("latin-1"), r.startFrame, r.endFrame)
                               for r in records[:min(count.value, len(records))]]
        self._end_last_animation(encoded, frames_at, frame_size)

    def _end_last_animation(self, path: bytes, frames_at: int, frame_size: int) -> None:
        """Makes every end frame exclusive. The library ends each animation at the first frame
        of the next one, but the last at the index of the last frame, which belongs to it when
        that frame carries the animation's name (when it starts a new name, the library lists
        no animation for it and the end is already exclusive)."""
        if not self.animations or self.animations[-1].end != self.frame_count - 1:
            return
        last = frames_at + (self.frame_count - 1) * frame_size
        with open(path, "rb") as f:
            f.seek(max(last, 0))
            raw = f.read(_MD2_FRAME_NAME.size)
        if len(raw) < _MD2_FRAME_NAME.size:
            return
        name = _MD2_FRAME_NAME.unpack(raw)[0].split(b"\0", 1)[0].decode("latin-1")
        if _md2_base_name(name) == self.animations[-1].name:
            self.animations[-1] = self.animations[-1]._replace(end=self.frame_count)

    def frame(self, index: int):
        """Frame `index` as a triangle list: a ZARN_VERTEX array of 3 x triangle_count."""
        self._check()
        out = (B.ZARN_VERTEX * (3 * self.triangle_count))()
        count = ctypes.c_int32()
        if not 0 <= index < self.frame_count or not F.GetMD2_MESH(index, out, ctypes.byref(count)):
            raise IndexError(f"frame {index} of {self.frame_count}")
        return out

    @staticmethod
    def blend(t: float, a, b):
        """(vertices, box): a + t * (b - a) for every vertex (GetMD2_InterpolatedFrame)."""
        if len(a) != len(b):
            raise ValueError("frames of different lengths")
        out = (B.ZARN_VERTEX * len(a))()
        box = B.BBOX()
        F.GetMD2_InterpolatedFrame(t, a, b, out, len(a), box)
        return out, box

    def close(self) -> None:
        """Releases the staging model's frames (FreeMD2)."""
        if self.is_current:
            F.FreeMD2()
            self._release()


class MS3DModel:
    """Everything a MilkShape 3D file holds, read through the GetMSD3_ exports (which keep
    nothing in the library, so any number of these may exist)."""

    def __init__(self, path):
        self.path = os.fsdecode(path)
        p = os.fsencode(path)
        self.info = B.ZARN_MS3D_INFO()
        if not F.GetMSD3_Info(p, self.info):
            if not os.path.exists(p):
                raise _not_found(self.path)
            raise ModelError(f"{self.path}: not a MilkShape 3D model the library can read")
        # The counts are 16-bit in the file, so these arrays stay small.
        self.vertices = (B.ZARN_MS3D_VERTEX * self.info.vertexCount)()
        self.triangles = (B.ZARN_MS3D_TRIANGLE * self.info.triangleCount)()
        self.groups = (B.ZARN_MS3D_GROUP * self.info.groupCount)()
        self.materials = (B.ZARN_MS3D_MATERIAL * self.info.materialCount)()
        ok = (F.GetMSD3_Vertex(p, self.vertices) and F.GetMSD3_Triangles(p, self.triangles) and
              F.GetMSD3_Meshes(p, self.groups) and F.GetMSD3_Material(p, self.materials))
        if not ok:
            raise ModelError(f"{self.path}: changed while it was read")
        self.group_triangles = []
        for i, group in enumerate(self.groups):
            indices = (ctypes.c_int32 * group.triangleCount)()
            F.GetMSD3_MesheINDICES(p, i, indices)
            self.group_triangles.append(list(indices))
        self.textures = []
        for i in range(self.info.materialCount):
            name = ctypes.create_string_buffer(128)
            F.GetMSD3_Texture(p, i, name)
            self.textures.append(name.value.decode("latin-1"))
