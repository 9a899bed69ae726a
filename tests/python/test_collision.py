"""Collision, slide and octree families on a room mesh: the shared COLLISION_STATE record,
records passed by value, and callbacks passed by reference."""
import ctypes

import pytest

from conftest import box_room


def test_sphere_pushed_out_of_the_floor(zm, room):
    state = zm.COLLISION_STATE()
    state.position = zm.VECTOR(200, 5, 200)         # radius 10 reaches 5 into the floor
    state.radii = zm.VECTOR(10, 10, 10)
    out = zm.VECTOR()
    zm.CheckForCollisionVERTEX2(out, state, room, len(room))
    assert state.hitFound == 1
    assert tuple(out) == pytest.approx((200, 10, 200), abs=1e-3)
    assert tuple(state.hitNormal) == pytest.approx((0, 1, 0), abs=1e-5)


def test_segment_and_height_queries(zm, room):
    assert zm.LineVERTEX2Collision(zm.VECTOR(200, 100, 200), zm.VECTOR(200, -50, 200), room,
                                   len(room)) == 1
    assert zm.LineVERTEX2Collision(zm.VECTOR(100, 50, 100), zm.VECTOR(300, 150, 300), room,
                                   len(room)) == 0
    assert zm.GetHeightAtVERTEX2(zm.VECTOR(50, 100, 50), room, len(room)) in (0, 200)


def test_ellipsoid_stop_takes_vectors_by_value(zm, room):
    """The one export that takes records by value: 36 bytes of vectors before the pointer. (It
    compares the contact distance in ellipsoid space with the move's world length, so the move
    is kept short.)"""
    radii = zm.VECTOR(16, 28, 16)
    towards_wall = zm.CheckForCollisionVERTEX2_EllipsoidStop(
        zm.VECTOR(383, 100, 200), radii, zm.VECTOR(2, 0, 0), room, len(room))
    into_the_room = zm.CheckForCollisionVERTEX2_EllipsoidStop(
        zm.VECTOR(200, 100, 200), radii, zm.VECTOR(2, 0, 0), room, len(room))
    assert (towards_wall, into_the_room) == (1, 0)


def test_collide_and_slide_along_a_wall(zm, room):
    state = zm.COLLISION_STATE()
    state.radii = zm.VECTOR(16, 28, 16)
    position, out = zm.VECTOR(360, 100, 100), zm.VECTOR()
    for _ in range(10):
        state.position = position
        zm.CollisionEllipsoidVERTEX2(out, state, zm.VECTOR(10, 0, 10), room, len(room))
        position = out.copy()
    assert position.x == pytest.approx(400 - 16, abs=0.1)   # held by the east wall
    assert position.z > 180                                  # and sliding north along it
    assert tuple(state.hitPolygonPoint) == tuple(out)
    assert zm.CollisionEllipsoidVERTEX2stop(position, state.radii, zm.VECTOR(10, 0, 0), room,
                                            len(room)) == 1
    assert zm.CollisionEllipsoidVERTEX2stop(position, state.radii, zm.VECTOR(-10, 0, 0), room,
                                            len(room)) == 0


def test_octree_walks_call_back_into_python(zm):
    mesh = box_room(zm)
    leaves, vertices, nodes = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
    tree = zm.Init_OctreeVERT2(mesh, len(mesh), 2, 3, ctypes.byref(leaves), ctypes.byref(vertices),
                               ctypes.byref(nodes))
    assert tree >= 0 and leaves.value > 1 and vertices.value >= len(mesh)
    inside = zm.frustum(zm.look_at((200, 100, 10), (200, 100, 400)),
                        zm.perspective(1.2, 1.0, 1, 1000))
    seen = []
    proc = zm.ZarnOctreeLeafProc(lambda verts, count: seen.append((verts[0].x, count)))
    visible = ctypes.c_int()
    assert zm.Draw_Octree(tree, inside, ctypes.byref(proc), ctypes.byref(visible)) == visible.value
    assert 0 < len(seen) <= visible.value and all(n % 3 == 0 for _, n in seen)
    ids = []
    node_proc = zm.ZarnOctreeNodeProc(ids.append)
    assert zm.Draw_SimpleOctree(tree, inside, ctypes.byref(node_proc), None) == len(ids)
    assert ids == sorted(ids) and max(ids) < nodes.value
    touched = ctypes.c_int()
    assert zm.Octree_CollisionSphere(tree, zm.VECTOR(200, 5, 200), 10, ctypes.byref(touched)) == 1
    assert zm.Free_Octree(tree) == 1
    assert zm.Free_Octree(tree) == 0                          # refused from then on
    assert zm.Draw_Octree(tree, inside, None, ctypes.byref(visible)) == -1
