"""Core family from Python: scalars by value, records by reference, out-parameters, arrays and
numpy, the CPU record and the TGA decoder."""
import ctypes
import math
import struct

import pytest


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


@pytest.mark.parametrize("name,args,expected", [
    ("fSqrt", (2.0,), f32(math.sqrt(2))),
    ("FastSqrtEX", (16.0,), 4.0),
    ("ZARN_PI", (), f32(math.pi)),
    ("ZARN_TWOPI", (), f32(2 * math.pi)),
    ("farcTan2", (1.0, 0.0), f32(math.pi / 2)),     # y comes first
    ("fPow", (2.0, 10.0), 1024.0),
    ("Shift_LEFT", (1, 33), 2),                     # count taken mod 32
    ("Shift_RIGHT", (-8, 1), -4),                   # arithmetic
    ("Shift_NONE", (0,), -1),
    ("RGBtoARGB", (0x00332211,), 0x00112233),
    ("ZarnRGBb", (0x101, 2, 3), 0xFF010203),         # unsigned result, components masked
    ("ZarnRGBf", (1.0, 0.0, 0.5), 0xFFFF007F),
])
def test_scalar_exports(zm, name, args, expected):
    assert getattr(zm, name)(*args) == pytest.approx(expected, rel=1e-6, abs=0)


def test_table_functions_after_init(zm):
    assert zm.Fast_Sin2(math.pi / 2) == 1.0
    assert zm.FastSqrt2(4.0) == 2.0


def test_vectors_through_records_and_out_parameters(zm):
    a, b, out = zm.VECTOR(1, 2, 3), zm.VECTOR(4, 5, 6), zm.VECTOR()
    zm.VECTOR_Add(a, b, out)
    assert tuple(out) == (5, 7, 9)
    zm.Vec3Cross(out, zm.VECTOR(1, 0, 0), zm.VECTOR(0, 1, 0))
    assert tuple(out) == (0, 0, 1)
    x, y, z = ctypes.c_float(), ctypes.c_float(), ctypes.c_float()
    zm.VECTOR_Get(b, ctypes.byref(x), ctypes.byref(y), ctypes.byref(z))
    assert (x.value, y.value, z.value) == (4, 5, 6)
    v = zm.VECTOR(3, 0, 4)
    assert zm.VECTOR_Normalize(v) == pytest.approx(5, rel=1e-5)   # former length, in place
    assert tuple(v) == pytest.approx((0.6, 0, 0.8), rel=1e-4)
    assert zm.VECTOR_Compare(a, zm.VECTOR(1.05, 2, 3), 0.1) == 1
    assert zm.Vec3Dot(a, b) == zm.VECTOR_DotProduct(a, b) == 32


def test_matrix_product_matches_numpy(zm):
    np = pytest.importorskip("numpy")
    rng = np.random.default_rng(7)
    a, b = rng.standard_normal((4, 4)), rng.standard_normal((4, 4))
    ma, mb, out = zm.MATRIX(*a.ravel()), zm.MATRIX(*b.ravel()), zm.MATRIX()
    zm.MatrixMultiply(out, ma, mb)
    assert zm.as_numpy(out).reshape(4, 4) == pytest.approx(a @ b, rel=1e-4, abs=1e-5)
    zm.MatrixMultiplyDE(ma, ma, mb)            # the result may be written over an input
    assert zm.as_numpy(ma).reshape(4, 4) == pytest.approx(a @ b, rel=1e-4, abs=1e-5)


def test_quaternion_and_matrix_rotations_agree(zm):
    axis, angle = zm.VECTOR(0, 0, 1), 0.7
    q, from_q, direct = zm.QUATERNION(), zm.MATRIX3(), zm.MATRIX3()
    zm.ZarnQUATERNIONFromAxisAngle(q, axis, angle)
    assert tuple(q) == pytest.approx((math.cos(0.35), 0, 0, math.sin(0.35)), abs=1e-6)
    zm.ZarnQUATERNIONToMatrixRotation(q, from_q)
    zm.ZarnMATRIX3FromAxisAngle(direct, axis, angle)
    assert tuple(from_q) == pytest.approx(tuple(direct), abs=1e-5)
    angles = (ctypes.c_float * 3)()
    assert zm.ZarnMATRIX3ToAngleEulerXYZeX(direct, angles) == 1
    assert list(angles) == pytest.approx([0, 0, angle], abs=1e-5)


def test_vertex_copies_from_and_to_numpy(zm):
    np = pytest.importorskip("numpy")
    points = np.arange(12, dtype=np.float32).reshape(4, 3)
    src = zm.array(zm.VEC3, points)
    points[0, 0] = 99   # the float32 array is shared, not copied
    assert src[0].x == 99
    out = zm.array(zm.ZARN_VERTEX2, 4)
    zm.Zarn_CopyVEC3toZARN_VERTEX2(src, out, len(src))
    view = zm.as_numpy(out)
    assert view.shape == (4, 10)
    assert view[:, :3].tolist() == points.tolist() and not view[:, 3:].any()
    tl = zm.array(zm.ZARN_TLVERTEX, 2)
    zm.Zarn_CopyVEC2toZARN_TLVERTEX(zm.array(zm.VEC2, [(1, 2), (3, 4)]), tl, 2, 0xFF00FF00)
    rows = zm.as_numpy(tl)      # a structured array: the colour is a 32-bit field
    assert rows["sx"].tolist() == [1, 3] and rows["rhw"].tolist() == [1, 1]
    assert rows["color"].tolist() == [0xFF00FF00] * 2


@pytest.mark.parametrize("items,error", [
    ("rows of four for VECTOR", "takes rows of 3"),
    ("seven bytes", "no whole number"),
])
def test_arrays_refuse_what_does_not_fit(zm, items, error):
    np = pytest.importorskip("numpy")
    data = {"rows of four for VECTOR": np.zeros((2, 4), np.float32),
            "seven bytes": b"\0" * 7}[items]
    with pytest.raises(ValueError, match=error):
        zm.array(zm.VECTOR, data)


def test_index_array_and_circle(zm):
    indices = zm.array(ctypes.c_uint16, 8)
    assert zm.Zarn_CopyIndiceOrder(indices, 8) == 6
    assert list(indices) == [0, 1, 2, 3, 4, 5, 0, 0]
    circle = zm.array(zm.ZARN_TLVERTEX, 8 + 2)
    zm.GenerateTLVERTEX_CIRCLE(circle, 10, 20, 5, 8, 0xFFFFFFFF)
    assert (circle[0].sx, circle[0].sy) == pytest.approx((15, 20), abs=1e-3)
    assert (circle[9].sx, circle[9].sy) == pytest.approx((15, 20), abs=1e-3)


def test_cpu_record(zm):
    info = zm.CPUINFO()
    zm.GetCPUinfo(info)
    assert info.vendor in (b"GenuineIntel", b"AuthenticAMD") or len(info.vendor) == 12
    assert info.maxStandardLeaf >= 1 and info.hasSSE2 == 1


def tga(width, height, bits, pixels, rle=False):
    kind = 10 if rle else 2
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, kind, 0, 0, 0, 0, 0, width, height, bits, 0x20)
    return header + pixels


def test_decode_tga_raw_and_run_length(zm):
    raw = zm.decode_tga(tga(2, 1, 24, bytes([1, 2, 3, 4, 5, 6])))
    assert (raw.width, raw.height, raw.source_bits, raw.compressed) == (2, 1, 24, False)
    assert raw.pixels == bytes([1, 2, 3, 255, 4, 5, 6, 255])
    rle = zm.decode_tga(tga(3, 1, 24, bytes([0x82, 9, 8, 7]), rle=True))  # one run of three
    assert rle.compressed and rle.pixels == bytes([9, 8, 7, 255]) * 3


def test_decode_tga_refuses_damage_before_allocating(zm):
    from zarnmath.image import TGAError
    with pytest.raises(TGAError, match="INVALIDDATA"):
        zm.decode_tga(tga(2, 2, 24, bytes(3)))            # truncated pixels
    with pytest.raises(TGAError, match="INVALIDDATA"):
        zm.decode_tga(tga(9000, 9000, 24, bytes(64), rle=True))   # 324 MB of pixels claimed
    with pytest.raises(TGAError):
        zm.decode_tga(b"\0" * 5)
