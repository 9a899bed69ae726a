"""Models family with the real files of assimp-testmodels: MD2 frames and animations, MS3D
records, the 3DS / OBJ / ASE staging model, and the loaders' message on a missing file."""
import ctypes
import os

import pytest


def test_md2_model(zm, assimp):
    model = zm.MD2Model(assimp("MD2/faerie.md2"))
    assert model.frame_count > 1 and model.triangle_count > 0
    names = [a.name for a in model.animations]
    assert "stand" in names and "run" in names
    assert all(0 <= a.start <= a.end <= model.frame_count for a in model.animations)
    first, second = model.frame(0), model.frame(1)
    assert len(first) == 3 * model.triangle_count
    halfway, box = zm.MD2Model.blend(0.5, first, second)
    assert halfway[0].x == pytest.approx((first[0].x + second[0].x) / 2, abs=1e-4)
    assert box.minx <= halfway[0].x <= box.maxx
    with pytest.raises(IndexError):
        model.frame(model.frame_count)
    model.close()
    with pytest.raises(RuntimeError, match="closed or replaced"):
        model.frame(0)


@pytest.mark.parametrize("name", ["faerie.md2", "sydney.md2"])
def test_md2_animation_ends_are_exclusive(zm, assimp, name):
    """Every animation runs from start to end - 1, the last one too: it ends with the file's
    last frame, and the runs follow one another."""
    model = zm.MD2Model(assimp(f"MD2/{name}"))
    animations = model.animations
    assert len(animations) > 5
    assert animations[-1].end == model.frame_count
    assert all(a.end == b.start for a, b in zip(animations, animations[1:]) if b.start > a.start)
    assert all(a.end > a.start for a in animations)


@pytest.mark.parametrize("loader,name", [("MD2Model", "missing.md2"), ("MS3DModel", "missing.ms3d")])
def test_missing_model_file_is_reported(zm, tmp_path, capfd, loader, name):
    path = tmp_path / name
    with pytest.raises(FileNotFoundError) as raised:
        getattr(zm, loader)(path)
    # Also a ModelError (a ValueError), which callers caught before.
    assert isinstance(raised.value, zm.ModelError) and isinstance(raised.value, ValueError)
    assert raised.value.filename == str(path)
    if loader == "MD2Model":
        assert f"Unable to find the file: {path}!" in capfd.readouterr().err


def test_damaged_md2_file_stays_a_model_error(zm, tmp_path):
    path = tmp_path / "damaged.md2"
    path.write_bytes(b"IDP2" + bytes(64))
    with pytest.raises(zm.ModelError, match="not an MD2 model") as raised:
        zm.MD2Model(path)
    assert not isinstance(raised.value, FileNotFoundError)


@pytest.mark.parametrize("name", ["jeep1.ms3d", "Wuson.ms3d", "twospheres_withmats.ms3d"])
def test_ms3d_models(zm, assimp, name):
    model = zm.MS3DModel(assimp(f"MS3D/{name}"))
    info = model.info
    assert len(model.vertices) == info.vertexCount > 0
    assert sum(len(t) for t in model.group_triangles) == info.triangleCount
    assert all(0 <= i < info.triangleCount for t in model.group_triangles for i in t)
    assert all(0 <= t.indices[k] < info.vertexCount for t in model.triangles for k in range(3))
    assert len(model.textures) == info.materialCount
    # 64-bit builds write 0 where the 32-bit record holds the name's address.
    assert all(m.textureName == 0 for m in model.materials)


@pytest.mark.parametrize("relative,kind", [
    ("3DS/fels.3ds", 0), ("OBJ/box.obj", 1), ("ASE/ThreeCubesGreen.ASE", 2),
])
def test_staging_model_formats(zm, assimp, relative, kind):
    info = zm.ZARN_3DS_INFO()
    zm.Get3DS_INFO(os.fsencode(assimp(relative)), info, kind)
    assert info.objectCount > 0
    count, box = ctypes.c_int32(), zm.BBOX()
    # The staging model does not tell an object's size ahead: a generous array is passed.
    vertices = zm.array(zm.ZARN_VERTEX2, 200_000)
    written = zm.Get3DS_MESH(0, 0, vertices, ctypes.byref(count), box, 0)
    assert written == count.value > 0 and written % 3 == 0 and written <= len(vertices)
    assert box.minx <= vertices[0].x <= box.maxx
    material = zm.ZARN_3DS_MATERIAL()
    name = ctypes.create_string_buffer(255)
    assert zm.Get3DS_MATERIAL(0, 0, material, name, 0) == 0
