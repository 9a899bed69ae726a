"""Physics family: the 2D bodies with their pair callback, the car and the 3D box, all records
owned by the caller."""
import ctypes

import pytest


def test_2d_box_lands_on_a_static_floor(zm):
    bodies = zm.array(zm.RIGIDBODY2D, 2)
    zm.ZarnRigidBody2D2_InitBox(bodies[0], 100, 10, 0.0, zm.VEC2(0, 0))   # density 0: static
    zm.ZarnRigidBody2D2_InitBox(bodies[1], 10, 10, 1.0, zm.VEC2(0, 20))
    assert bodies[0].invMass == 0 and bodies[1].mass == pytest.approx(100)
    pairs = []
    proc = zm.ZarnRigidBody2DPairProc(lambda i, j: pairs.append((i, j)))
    gravity = zm.VEC2(0, -10)
    for _ in range(200):
        zm.ZarnRigidBody2D2_DoPhysicsEx(bodies, 2, gravity, 0.02, ctypes.byref(proc))
    assert (0, 1) in pairs
    assert bodies[1].position.y == pytest.approx(10, abs=1.0)   # resting on the floor's top
    assert bodies[0].position.y == 0


@pytest.mark.parametrize("a,b,hit", [
    (((0, 0), 1, 1, 0.0), ((1.5, 0), 1, 1, 0.0), 1),
    (((0, 0), 1, 1, 0.0), ((2.5, 0), 1, 1, 0.0), 0),
    (((0, 0), 1, 1, 0.785398), ((2.2, 0), 1, 1, 0.0), 1),   # a corner reaches over
])
def test_oriented_boxes(zm, a, b, hit):
    boxes = []
    for (centre, hx, hy, angle) in (a, b):
        box = zm.OBB2D()
        zm.ZarnOBB2D_Init(box, zm.VEC2(*centre), hx, hy, angle)
        boxes.append(box)
    assert zm.Zarn_Collision2DOBBOBB(*boxes) == hit


def test_car_drives_forward(zm):
    car = zm.CAR()
    zm.Zarn_CarInitDefault(car, 1500, 1500)
    assert car.mass == 1500 and car.wheelbase > 0
    car.gear, car.throttle = 1, 1.0
    for _ in range(100):
        zm.Zarn_PhysicsCarUpdate(car, 0.01)
    assert car.velocity.y > 0 and car.position.y > 0 and car.engineRpm > 0


def test_3d_box_falls_onto_a_plane(zm):
    body = zm.RIGIDBODY3D()
    body.size = zm.VECTOR(2, 2, 2)
    body.position = zm.VECTOR(0, 5, 0)
    body.mass, body.correction, body.restitution = 1.0, 0.5, 0.2
    zm.ZarnRigidBody3D_Reset(body)
    for _ in range(300):
        zm.ZarnRigidBody3D_Update(body, zm.VECTOR(0, 1, 0), 0.0, 0.01, -9.81, 0.99)
    assert body.position.y == pytest.approx(1, abs=0.1)
