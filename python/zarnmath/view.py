"""The engine's view: left-handed look-at and perspective matrices (row vectors, p' = p x M) and
the frustum the visibility queries take."""
from __future__ import annotations

import math
from typing import Sequence, Union

from ._bindings import FRUSTUM, MATRIX, VECTOR
from ._loaded import F

Point = Union[VECTOR, Sequence[float]]

__all__ = ["look_at", "perspective", "frustum"]


def _xyz(p: Point) -> tuple[float, float, float]:
    x, y, z = p
    return float(x), float(y), float(z)


def _normalised(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v) if length > 0 else (0.0, 0.0, 0.0)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def look_at(eye: Point, target: Point, up: Point = (0.0, 1.0, 0.0)) -> MATRIX:
    """View matrix of a camera at eye looking at target (left-handed, +z into the screen)."""
    eye, target, up = _xyz(eye), _xyz(target), _xyz(up)
    z = _normalised(tuple(t - e for t, e in zip(target, eye)))
    x = _normalised(_cross(up, z))
    y = _cross(z, x)
    return MATRIX(x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                  -_dot(x, eye), -_dot(y, eye), -_dot(z, eye), 1)


def perspective(fov_y: float, aspect: float, near: float, far: float) -> MATRIX:
    """Projection by vertical field of view (radians), width / height, near and far distances."""
    if not (0 < fov_y < math.pi and aspect > 0 and 0 < near < far):
        raise ValueError("perspective needs 0 < fov_y < pi, aspect > 0 and 0 < near < far")
    ys = 1.0 / math.tan(fov_y * 0.5)
    xs = ys / aspect
    q = far / (far - near)
    return MATRIX(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -near * q, 0)


def frustum(view: MATRIX, projection: MATRIX) -> FRUSTUM:
    """The six planes of view x projection, from the library's CalculateFrustum."""
    out = FRUSTUM()
    F.CalculateFrustum(out, view, projection)
    return out
