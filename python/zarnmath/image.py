"""TGA images through the library's decoder (LoadTGA), into Python bytes."""
from __future__ import annotations

import ctypes
from typing import NamedTuple

from . import _bindings as B
from ._loaded import F

__all__ = ["Image", "TGAError", "decode_tga"]

_RESULTS = {getattr(B, n): n for n in dir(B) if n.startswith("ZARN_TGA_")}

# A run-length packet of the smallest kind (one header byte, one grey byte) covers 128 pixels,
# so no genuine file holds more than 128 pixels per byte; a header that claims more is refused
# before anything is allocated for it.
_MAX_PIXELS_PER_BYTE = 128


class TGAError(ValueError):
    """The decoder refused the bytes; `code` is its ZARN_TGA_E_ result."""

    def __init__(self, code: int):
        super().__init__(f"TGA image not decoded: {_RESULTS.get(code, hex(code & 0xFFFFFFFF))}")
        self.code = code


class Image(NamedTuple):
    width: int
    height: int
    source_bits: int    # bits per pixel in the file: 8, 16, 24 or 32
    alpha_bits: int     # attribute (alpha) bits the file declares
    compressed: bool    # run-length encoded
    pixels: bytes       # B, G, R, A per pixel, the top row first, width * height * 4 bytes


def decode_tga(data: bytes) -> Image:
    """Decodes a TGA file's bytes (raw or run-length; grey, 16, 24 or 32 bits)."""
    data = bytes(data)
    header = B.ZARN_IMAGE()
    rc = F.LoadTGA(header, data, len(data))
    if rc not in (B.ZARN_TGA_OK, B.ZARN_TGA_E_BUFFERTOOSMALL):
        raise TGAError(rc)
    if header.width * header.height > _MAX_PIXELS_PER_BYTE * len(data):
        raise TGAError(B.ZARN_TGA_E_INVALIDDATA)
    block = (ctypes.c_uint8 * (ctypes.sizeof(B.ZARN_IMAGE) + header.required))()
    image = B.ZARN_IMAGE.from_buffer(block)
    image.capacity = header.required
    rc = F.LoadTGA(image, data, len(data))
    if rc != B.ZARN_TGA_OK:
        raise TGAError(rc)
    pixels = bytes(memoryview(block)[ctypes.sizeof(B.ZARN_IMAGE):])
    return Image(image.width, image.height, image.sourceBits, image.alphaBits,
                 bool(image.compressed), pixels)
