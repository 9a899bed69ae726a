#include "core/matrix3.h"

#include <cmath>

#include "core/constants.h"
#include "core/fast_math.h"

namespace zarn {

namespace {
float F(double v) { return static_cast<float>(v); }

struct M3 {
  double m[3][3];
};
MATRIX3 Narrow(const M3& a) {
  return {F(a.m[0][0]), F(a.m[0][1]), F(a.m[0][2]), F(a.m[1][0]), F(a.m[1][1]),
          F(a.m[1][2]), F(a.m[2][0]), F(a.m[2][1]), F(a.m[2][2])};
}
M3 Mul(const M3& a, const M3& b) {
  M3 r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    }
  }
  return r;
}
}  // namespace

MATRIX3 Multiply3(const MATRIX3& a, const MATRIX3& b) {
  MATRIX3 r;
  r.m00 = a.m00 * b.m00 + a.m01 * b.m10 + a.m02 * b.m20;
  r.m01 = a.m00 * b.m01 + a.m01 * b.m11 + a.m02 * b.m21;
  r.m02 = a.m00 * b.m02 + a.m01 * b.m12 + a.m02 * b.m22;
  r.m10 = a.m10 * b.m00 + a.m11 * b.m10 + a.m12 * b.m20;
  r.m11 = a.m10 * b.m01 + a.m11 * b.m11 + a.m12 * b.m21;
  r.m12 = a.m10 * b.m02 + a.m11 * b.m12 + a.m12 * b.m22;
  r.m20 = a.m20 * b.m00 + a.m21 * b.m10 + a.m22 * b.m20;
  r.m21 = a.m20 * b.m01 + a.m21 * b.m11 + a.m22 * b.m21;
  r.m22 = a.m20 * b.m02 + a.m21 * b.m12 + a.m22 * b.m22;
  return r;
}

MATRIX3 Identity3() { return kIdentityMatrix3; }

MATRIX3 Transpose3(const MATRIX3& m) {
  return {m.m00, m.m10, m.m20, m.m01, m.m11, m.m21, m.m02, m.m12, m.m22};
}

MATRIX3 FromAxisAngle3(VECTOR axis, float angle) {
  const double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
  const double t = 1.0 - c;
  const double x = axis.x, y = axis.y, z = axis.z;
  return {F(c + t * x * x),     F(t * x * y - s * z), F(t * x * z + s * y),
          F(t * x * y + s * z), F(c + t * y * y),     F(t * y * z - s * x),
          F(t * x * z - s * y), F(t * y * z + s * x), F(c + t * z * z)};
}

AxisAngle ToAxisAngle3(const MATRIX3& m) {
  const float angle = ArcCos(F((static_cast<double>(m.m00) + m.m11 + m.m22 - 1.0) * 0.5));
  if (!(angle > 0.0f)) return {{1.0f, 0.0f, 0.0f}, angle};
  if (static_cast<double>(angle) < 3.141592653589793) {
    const double x = static_cast<double>(m.m21) - m.m12;
    const double y = static_cast<double>(m.m02) - m.m20;
    const double z = static_cast<double>(m.m10) - m.m01;
    double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0) len = 1.0;
    return {{F(x / len), F(y / len), F(z / len)}, angle};
  }
  // A half turn: the antisymmetric part vanishes, so read the axis from the diagonal.
  const double d0 = m.m00, d1 = m.m11, d2 = m.m22;
  int i = 0;
  if (d1 > d0) i = 1;
  if (d2 > (i == 0 ? d0 : d1)) i = 2;
  double x, y, z;
  if (i == 0) {
    x = 0.5 * std::sqrt(d0 - d1 - d2 + 1.0);
    y = m.m01 / (2.0 * x);
    z = m.m02 / (2.0 * x);
  } else if (i == 1) {
    y = 0.5 * std::sqrt(d1 - d0 - d2 + 1.0);
    x = m.m01 / (2.0 * y);
    z = m.m12 / (2.0 * y);
  } else {
    z = 0.5 * std::sqrt(d2 - d0 - d1 + 1.0);
    x = m.m02 / (2.0 * z);
    y = m.m12 / (2.0 * z);
  }
  return {{F(x), F(y), F(z)}, angle};
}

MATRIX3 FromEulerXYZ(float ax, float ay, float az) {
  const double cx = std::cos(static_cast<double>(ax)), sx = std::sin(static_cast<double>(ax));
  const double cy = std::cos(static_cast<double>(ay)), sy = std::sin(static_cast<double>(ay));
  const double cz = std::cos(static_cast<double>(az)), sz = std::sin(static_cast<double>(az));
  const M3 rx{{{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}}};
  const M3 ry{{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
  const M3 rz{{{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}}};
  return Narrow(Mul(rx, Mul(ry, rz)));
}

EulerXYZ ToEulerXYZ(const MATRIX3& m) {
  constexpr double kHalfTurn = 1.5707963267948966;
  EulerXYZ r{};
  r.ay = ArcSin(m.m02);
  const double ay = r.ay;
  if (ay < kHalfTurn && ay > -kHalfTurn) {
    r.ax = F(std::atan2(-static_cast<double>(m.m12), static_cast<double>(m.m22)));
    r.az = F(std::atan2(-static_cast<double>(m.m01), static_cast<double>(m.m00)));
    r.unique = true;
  } else if (ay <= -kHalfTurn) {
    r.ax = F(-std::atan2(static_cast<double>(m.m10), static_cast<double>(m.m11)));
    r.az = 0.0f;
  } else {
    // ay >= pi/2, or not a number.
    r.ax = F(std::atan2(static_cast<double>(m.m10), static_cast<double>(m.m11)));
    r.az = 0.0f;
  }
  return r;
}

}  // namespace zarn
