// The engine's side of a frame: a view and a projection matrix built the way the engine builds
// them (left-handed look-at, perspective by field of view, row vectors), and the frustum planes
// taken from their product when the library's own CalculateFrustum is not there to do it.
#pragma once

#include <cmath>

#include "ZarnMathLIB.h"

namespace zarn::client {

inline VECTOR Normalised(VECTOR v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0 ? VECTOR{v.x / l, v.y / l, v.z / l} : VECTOR{0, 0, 0};
}
inline VECTOR CrossOf(VECTOR a, VECTOR b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float DotOf(VECTOR a, VECTOR b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline MATRIX LookAt(VECTOR eye, VECTOR at, VECTOR up) {
  const VECTOR z = Normalised({at.x - eye.x, at.y - eye.y, at.z - eye.z});
  const VECTOR x = Normalised(CrossOf(up, z));
  const VECTOR y = CrossOf(z, x);
  return MATRIX{x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -DotOf(x, eye), -DotOf(y, eye), -DotOf(z, eye), 1};
}

inline MATRIX Perspective(float fovY, float aspect, float zNear, float zFar) {
  const float ys = 1.0f / std::tan(fovY * 0.5f);
  const float xs = ys / aspect;
  const float q = zFar / (zFar - zNear);
  return MATRIX{xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -zNear * q, 0};
}

inline MATRIX Multiply(const MATRIX& a, const MATRIX& b) {
  const float* pa = &a._11;
  const float* pb = &b._11;
  MATRIX out{};
  float* po = &out._11;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += pa[r * 4 + k] * pb[k * 4 + c];
      po[r * 4 + c] = s;
    }
  }
  return out;
}

// Right, left, bottom, top, far, near from the columns of view x projection, normalised.
inline FRUSTUM FrustumFrom(const MATRIX& view, const MATRIX& projection) {
  const MATRIX c = Multiply(view, projection);
  const float* m = &c._11;
  auto column = [m](int k) { return PLANE{m[k], m[4 + k], m[8 + k], m[12 + k]}; };
  const PLANE c1 = column(0), c2 = column(1), c3 = column(2), c4 = column(3);
  auto combine = [](PLANE a, PLANE b, float s) {
    PLANE p{a.a + s * b.a, a.b + s * b.b, a.c + s * b.c, a.d + s * b.d};
    const float l = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    return PLANE{p.a / l, p.b / l, p.c / l, p.d / l};
  };
  return FRUSTUM{{combine(c4, c1, -1), combine(c4, c1, 1), combine(c4, c2, 1), combine(c4, c2, -1),
                  combine(c4, c3, -1), combine(c4, c3, 1)}};
}

}  // namespace zarn::client
