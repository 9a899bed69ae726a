"""Effects family: double-precision arguments, 16-bit index arrays, byte images and the
polygon callback."""
import ctypes

import pytest


def test_bezier_takes_a_double_parameter(zm):
    p0, p1, p2 = zm.VECTOR(0, 0, 0), zm.VECTOR(1, 2, 0), zm.VECTOR(2, 0, 0)
    out = zm.VECTOR()
    zm.Zarn_Bezier3(out, p0, p1, p2, 0.5)
    assert tuple(out) == pytest.approx((1, 1, 0))
    points = zm.array(zm.VECTOR, [p0, p1, p2])
    zm.Zarn_Bezier(out, points, 2, 0.25)
    assert tuple(out) == pytest.approx((0.5, 0.75, 0))


def test_splines_fill_caller_arrays(zm):
    points = zm.array(zm.VECTOR, [(0, 0, 0), (1, 0, 0), (2, 1, 0), (3, 1, 0)])
    out = zm.array(zm.VECTOR, 3 * 4)
    assert zm.Zarn_GenerateCatmullRomSpline(points, 4, 4, out) == 3
    assert tuple(out[0]) == pytest.approx((0, 0, 0), abs=1e-6)


def test_bezier_patch_hands_out_its_result_once(zm):
    control = zm.array(zm.ZARN_VERTEX, [(x, (x % 2) * (z % 2), z, 0, 1, 0, x / 2, z / 2)
                                        for z in range(3) for x in range(3)])
    vertices, indices = ctypes.c_int(), ctypes.c_int()
    assert zm.MakeBezierPatch(control, 3, 3, 4, 4, ctypes.byref(vertices),
                              ctypes.byref(indices)) == 0
    assert vertices.value > 9 and indices.value % 3 == 0
    out = zm.array(zm.ZARN_VERTEX, vertices.value)
    index = zm.array(ctypes.c_uint16, indices.value)
    zm.MakeBezierPatchFill(out, index)
    assert max(index) < vertices.value
    assert (out[0].x, out[0].z) == (0, 0) and (out[-1].x, out[-1].z) == (2, 2)


def test_shadow_edges_in_a_16_bit_array(zm):
    edges = zm.array(ctypes.c_uint16, 8)
    count = ctypes.c_int(0)
    for a, b in [(1, 2), (2, 3), (3, 1), (2, 1)]:
        zm.Zarn_AddEdge(edges, ctypes.byref(count), a, b)
    assert count.value == 2 and sorted(edges[:4]) == [1, 2, 3, 3]


def test_polygon_callback_receives_each_polygon(zm):
    polygons = zm.array(zm.POLYGON, 3)
    for i, polygon in enumerate(polygons):
        polygon.user[0] = 100 + i
    got = []
    callback = zm.ZarnPolygonProc(lambda p: got.append(p.contents.user[0]))
    assert zm.RenderZarnPoly(polygons, 3, None, 0, ctypes.byref(callback)) == 0
    assert got == [100, 101, 102]


def test_heightmap_and_normal_map_bytes(zm):
    size = 17
    heights = zm.array(ctypes.c_uint8, size * size * 3)
    assert zm.ZarnGenerateHeightmapMidpointDisplacement(heights, 16, 16, 200.0, 1.0, 0.5) == size
    cells = bytes(heights)
    assert all(cells[i] == cells[i + 1] == cells[i + 2] for i in range(0, len(cells), 3))
    assert len(set(cells)) > 10
    normals = zm.array(ctypes.c_uint8, size * size * 3)
    assert zm.Zarn_FilterDOT3(heights, normals, size, size, 1.0) == size
    assert any(normals)


def test_static_water(zm):
    index = zm.Zarn_InitWaterStatic(8, 8, 0.5, 0.01, 1.0, 1.0, 0.1)
    assert 0 <= index < 8
    assert zm.Zarn_WaterStaticAddDisplacement(index, 4, 4, 2.0) == index
    assert zm.Zarn_WaterStaticAddDisplacement(index, 8, 0, 1.0) == -1   # outside the grid
    out = zm.array(zm.ZARN_VERTEX2, 6 * 7 * 7)   # two triangles per cell between 8 x 8 points
    count = ctypes.c_int()
    assert zm.Zarn_UpdateWaterStatic(index, out, ctypes.byref(count)) == count.value == len(out)
    assert any(v.y != 0 for v in out)
