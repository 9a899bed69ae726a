"""Level family on real OpenArena levels: loading into Python objects, the visible-face walks
(list and callback forms), traces, and files the loader must refuse."""
import ctypes
import os
import struct

import pytest


@pytest.fixture
def level(zm, openarena):
    lv = zm.Level(openarena("maps/oa_dm1.bsp"))
    yield lv
    lv.close()


def standing_view(zm, level):
    """The first entity origin in open air with a floor below, and a frustum looking along +x."""
    for p in level.entities:
        down = level.trace_line(p, (p.x, p.y - 512, p.z))
        if not level.in_solid(p) and down.fraction < 1 and down.startsOut:
            eye = (p.x, p.y + 16, p.z)
            view = zm.look_at(eye, (p.x + 100, p.y + 16, p.z))
            return eye, zm.frustum(view, zm.perspective(1.0, 4 / 3, 4, 4096))
    pytest.fail("no entity stands in open air")


def test_level_loads_into_python_objects(zm, level):
    assert len(level.faces) > 100 and len(level.vertices) > 1000 and len(level.entities) > 10
    assert {f.type for f in level.faces} <= set(zm.level.FACE_TYPES)
    assert all(0 <= level.leaf_faces[i] < len(level.faces) for i in range(len(level.leaf_faces)))
    # The cluster bits, without the lump's two counts: the array has 8 bytes to spare.
    assert any(level.visibility) and not any(level.visibility[-8:])


def test_visible_faces_as_list_and_through_callbacks(zm, level):
    eye, frustum = standing_view(zm, level)
    listed = level.visible_faces(eye, frustum)
    assert listed and len(set(listed)) == len(listed)
    reported = []
    proc = zm.ZarnQ3FaceProc(reported.append)
    assert zm.GetQ3BSP_Process2(zm.VECTOR(*eye), frustum, ctypes.byref(proc), None) == 0
    assert reported == listed                    # the same walk, the same order
    # The front-to-back walk lets whole subtrees through once their first box passes.
    assert set(listed) <= set(level.visible_faces_front_to_back(eye, frustum))


def test_call_process_returns_the_callback_result(zm):
    proc = zm.ZarnQ3CallProc(lambda: 42)
    assert zm.Call_Process(ctypes.byref(proc)) == 42
    order = []
    face = zm.ZarnQ3FaceProc(order.append)
    zm.GetQ3BSP_Process(None, 3, ctypes.byref(face))
    assert order == [2, 1, 0]


def test_traces_and_sliding(zm, level):
    eye, _ = standing_view(zm, level)
    down = level.trace_line(eye, (eye[0], eye[1] - 512, eye[2]))
    assert 0 < down.fraction < 1 and down.normal.y == pytest.approx(1, abs=0.3)
    assert level.trace_line(eye, (eye[0], eye[1] + 1, eye[2])).fraction == 1
    # Moving into the floor: the sphere stays above it and slides on.
    end = level.slide_sphere(eye, (8, -64, 0), 8)
    assert end.y >= down.end.y + 7 and end.x > eye[0]


def test_a_newer_level_ends_the_older(zm, openarena, level):
    other = zm.Level(openarena("maps/oa_dm2.bsp"))
    try:
        with pytest.raises(RuntimeError):
            level.visible_faces((0, 0, 0), zm.FRUSTUM())
        assert other.is_current
    finally:
        other.close()


@pytest.mark.parametrize("damage,error", [
    ("faces past the end", "lump 13 lies outside the file"),
    ("negative vertex length", "lump 10 lies outside the file"),
    ("short header", "too short"),
    ("models past the end", None),    # a lump the loader does not read: the level loads
])
def test_damaged_levels_are_refused_before_allocating(zm, openarena, tmp_path, damage, error):
    data = bytearray(openarena("maps/oa_dm1.bsp").read_bytes())
    if damage == "faces past the end":
        struct.pack_into("<i", data, 8 + 13 * 8 + 4, 0x7FFF0000)
    elif damage == "negative vertex length":
        struct.pack_into("<i", data, 8 + 10 * 8 + 4, -44)
    elif damage == "models past the end":
        struct.pack_into("<i", data, 8 + 7 * 8 + 4, 0x7FFF0000)
    else:
        data = data[:40]
    path = tmp_path / "damaged.bsp"
    path.write_bytes(bytes(data))
    if error is None:
        with zm.Level(path) as level:
            assert len(level.faces) > 100
        return
    with pytest.raises(zm.level.LevelError, match=error):
        zm.Level(path)


def test_entity_positions_without_loading(zm, openarena, level):
    positions = zm.array(zm.VECTOR, len(level.entities) + 1)
    count = ctypes.c_int32()
    path = os.fsencode(openarena("maps/oa_dm1.bsp"))
    assert zm.GetQ3BSP_EntitiesPOS(path, ctypes.byref(count), positions) == len(level.entities)
    # GetQ3BSP_EntitiesPOS maps (x, y, z) to (-x, z, -y), GetQ3BSP_INFO to (x, z, -y).
    assert [(-p.x, p.y, p.z) for p in positions[:count.value]] == [tuple(e) for e in level.entities]
