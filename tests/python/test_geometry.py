"""Geometry family: the frustum from the engine's view, by-value float arguments and the
collecting queries' index arrays."""
import ctypes

import pytest


@pytest.fixture
def frustum(zm):
    # A camera at the origin looking down +z with a 90-degree field of view.
    return zm.frustum(zm.look_at((0, 0, 0), (0, 0, 1)), zm.perspective(1.5707964, 1.0, 1, 100))


@pytest.mark.parametrize("point,inside", [
    ((0, 0, 10), 1), ((0, 0, -10), 0), ((0, 0, 200), 0), ((9, 0, 10), 1), ((11, 0, 10), 0),
])
def test_point_in_frustum(zm, frustum, point, inside):
    assert zm.PointInFrustum(frustum, *point) == inside


def test_spheres_in_frustum_collect_ascending_indices(zm, frustum):
    spheres = zm.array(zm.SPHERE, [(0, 0, -50, 1), (0, 0, 50, 1), (50, 0, 10, 45), (0, 0, 500, 1)])
    indices = zm.array(ctypes.c_int, len(spheres))
    hits = ctypes.c_int(-1)
    zm.SpheresInFrustum(frustum, spheres, len(spheres), indices, ctypes.byref(hits))
    assert indices[:hits.value] == [1, 2]


def test_ray_against_spheres(zm):
    origin, direction = zm.VECTOR(0, 0, 0), zm.VECTOR(1, 0, 0)
    spheres = zm.array(zm.SPHERE, [(0, 10, 0, 1), (20, 0, 0, 2), (10, 0, 0, 1)])
    index = ctypes.c_int(-7)
    # The first sphere in array order that the line crosses, not the nearest.
    assert zm.RaySpheresIntersection(origin, direction, spheres, 3, ctypes.byref(index)) == 18
    assert index.value == 1
    assert zm.RaySphereIntersection(origin, direction, spheres[0]) == -1


def test_classify_point_takes_nine_floats(zm):
    plane = (0, 0, 0, 0, 1, 0)   # origin, normal
    assert zm.ClassifyPoint(0, 5, 0, *plane) == 1
    assert zm.ClassifyPoint(0, -5, 0, *plane) == -1
    assert zm.ClassifyPoint(3, 0.0005, 3, *plane) == 0


def test_boxes(zm):
    boxes = zm.array(zm.BBOX, [(0, 0, 0, 1, 1, 1), (5, 5, 5, 6, 6, 6)])
    assert zm.CheckPointInBOXS(zm.VECTOR(5.5, 6, 5), boxes, 2) == 1
    assert zm.CheckPointInBOXS(zm.VECTOR(3, 3, 3), boxes, 2) == -1
    index = ctypes.c_int(-1)
    assert zm.LineBoxsCollision(zm.VECTOR(-1, 0.5, 0.5), zm.VECTOR(2, 0.5, 0.5), boxes, 2,
                                ctypes.byref(index)) == 1
    assert index.value == 0


def test_triangle_queries(zm):
    a, b, c = zm.VECTOR(0, 0, 0), zm.VECTOR(10, 0, 0), zm.VECTOR(0, 0, 10)
    hit = zm.VECTOR()
    assert zm.DirTriCollision(hit, a, b, c, zm.VECTOR(2, 5, 2), zm.VECTOR(0, -1, 0)) == 1
    assert tuple(hit) == pytest.approx((2, 0, 2))
    normal = zm.VECTOR()
    zm.CalculateNormal(normal, a, b, c)
    assert tuple(normal) == (0, -100, 0)   # (b - a) x (c - a), not normalised
