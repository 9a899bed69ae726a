#include "core/matrix4.h"

#include <algorithm>
#include <cmath>

namespace zarn {

namespace {
float F(double v) { return static_cast<float>(v); }
}  // namespace

VECTOR TransformNoDivide(VECTOR p, const MATRIX& m) {
  return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41,
          p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
          p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}

VECTOR TransformCoord(VECTOR p, const MATRIX& m) {
  const VECTOR t = TransformNoDivide(p, m);
  const float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
  return {t.x / w, t.y / w, t.z / w};
}

bool TransformCoordGuarded(VECTOR p, const MATRIX& m, VECTOR& out) {
  const float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
  if (!(std::fabs(w) >= 1e-10f)) return false;
  const VECTOR t = TransformNoDivide(p, m);
  out = {t.x / w, t.y / w, t.z / w};
  return true;
}

MATRIX RotationZ(float angle) {
  const float c = F(std::cos(static_cast<double>(angle)));
  const float s = F(std::sin(static_cast<double>(angle)));
  return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

MATRIX TexMatrix(float su, float sv, float tu, float tv, float angle) {
  const MATRIX scale{su, 0, 0, 0, 0, sv, 0, 0, tu, tv, 1, 0, 0, 0, 0, 0};
  // One unit of the angle argument is 100 degrees.
  const MATRIX rot = RotationZ(F(static_cast<double>(angle) * 1.7453292608261108));
  const MATRIX toCentre{1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0};
  const MATRIX fromCentre{1, 0, 0, 0, 0, 1, 0, 0, -0.5f, -0.5f, 1, 0, 0, 0, 0, 0};
  MATRIX out = Multiply(scale, toCentre);
  out = Multiply(rot, out);
  out = Multiply(fromCentre, out);
  out._14 = out._24 = out._34 = 0.0f;
  out._41 = out._42 = out._43 = out._44 = 0.0f;
  return out;
}

MATRIX ScaleRotateTranslate(VECTOR scale, VECTOR angles, VECTOR translation) {
  const double c1 = std::cos(static_cast<double>(angles.x)), s1 = std::sin(static_cast<double>(angles.x));
  const double c2 = std::cos(static_cast<double>(angles.y)), s2 = std::sin(static_cast<double>(angles.y));
  const double c3 = std::cos(static_cast<double>(angles.z)), s3 = std::sin(static_cast<double>(angles.z));
  const double sx = scale.x, sy = scale.y, sz = scale.z;
  return {F(c3 * c2 * sx), F(s3 * c2 * sx), F(-s2 * sx), 0.0f,
          F((c3 * s2 * s1 - s3 * c1) * sy), F((s3 * s2 * s1 + c3 * c1) * sy), F(c2 * s1 * sy), 0.0f,
          F((c3 * s2 * c1 + s3 * s1) * sz), F((s3 * s2 * c1 - c3 * s1) * sz), F(c2 * c1 * sz), 0.0f,
          translation.x, translation.y, translation.z, 1.0f};
}

BBOX TransformBox(const BBOX& box, const MATRIX& m) {
  VECTOR pts[8] = {};
  for (int i = 0; i < 8; ++i) {
    const VECTOR corner{(i & 1) ? box.maxx : box.minx, (i & 2) ? box.maxy : box.miny,
                        (i & 4) ? box.maxz : box.minz};
    TransformCoordGuarded(corner, m, pts[i]);
  }
  BBOX out{pts[0].x, pts[0].y, pts[0].z, pts[0].x, pts[0].y, pts[0].z};
  for (int i = 1; i < 8; ++i) {
    out.minx = std::min(out.minx, pts[i].x);
    out.miny = std::min(out.miny, pts[i].y);
    out.minz = std::min(out.minz, pts[i].z);
    out.maxx = std::max(out.maxx, pts[i].x);
    out.maxy = std::max(out.maxy, pts[i].y);
    out.maxz = std::max(out.maxz, pts[i].z);
  }
  return out;
}

VECTOR RotateAboutUnitAxis(VECTOR p, float angle, VECTOR axis) {
  const double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
  const double t = 1.0 - c;
  const double x = axis.x, y = axis.y, z = axis.z;
  const double px = p.x, py = p.y, pz = p.z;
  return {F(px * (c + t * x * x) + py * (t * x * y - s * z) + pz * (t * x * z + s * y)),
          F(px * (t * x * y + s * z) + py * (c + t * y * y) + pz * (t * y * z - s * x)),
          F(px * (t * x * z - s * y) + py * (t * y * z + s * x) + pz * (c + t * z * z))};
}

MATRIX3 RotationFromTo(VECTOR from, VECTOR to) {
  const double f[3] = {from.x, from.y, from.z};
  const double t[3] = {to.x, to.y, to.z};
  const double v[3] = {f[1] * t[2] - f[2] * t[1], f[2] * t[0] - f[0] * t[2],
                       f[0] * t[1] - f[1] * t[0]};
  const double e = f[0] * t[0] + f[1] * t[1] + f[2] * t[2];
  double r[3][3];
  // Nearly parallel or opposite: reflect through a helper axis that is far from both.
  if (std::fabs(e) > 0.95) {
    const double ax = std::fabs(f[0]), ay = std::fabs(f[1]), az = std::fabs(f[2]);
    double x[3] = {0.0, 0.0, 1.0};
    if (ax < ay && ax < az) {
      x[0] = 1.0, x[2] = 0.0;
    } else if (ay <= ax && az > ay) {
      x[1] = 1.0, x[2] = 0.0;
    }
    const double u[3] = {x[0] - f[0], x[1] - f[1], x[2] - f[2]};
    const double w[3] = {x[0] - t[0], x[1] - t[1], x[2] - t[2]};
    const double c1 = 2.0 / (u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double c2 = 2.0 / (w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    const double c3 = c1 * c2 * (u[0] * w[0] + u[1] * w[1] + u[2] * w[2]);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        r[i][j] = -c1 * u[i] * u[j] - c2 * w[i] * w[j] + c3 * w[i] * u[j];
      }
      r[i][i] += 1.0;
    }
  } else {
    const double h = 1.0 / (1.0 + e);
    r[0][0] = e + h * v[0] * v[0];
    r[0][1] = h * v[0] * v[1] - v[2];
    r[0][2] = h * v[0] * v[2] + v[1];
    r[1][0] = h * v[0] * v[1] + v[2];
    r[1][1] = e + h * v[1] * v[1];
    r[1][2] = h * v[1] * v[2] - v[0];
    r[2][0] = h * v[0] * v[2] - v[1];
    r[2][1] = h * v[1] * v[2] + v[0];
    r[2][2] = e + h * v[2] * v[2];
  }
  return {F(r[0][0]), F(r[0][1]), F(r[0][2]), F(r[1][0]), F(r[1][1]),
          F(r[1][2]), F(r[2][0]), F(r[2][1]), F(r[2][2])};
}

VECTOR ViewTargetFromMatrix(const MATRIX& view) {
  // Solve R * eye = -(row 4) by Cramer's rule; which unknown comes first depends on _11.
  const double m11 = view._11, m12 = view._12, m13 = view._13;
  const double m21 = view._21, m22 = view._22, m23 = view._23;
  const double m31 = view._31, m32 = view._32, m33 = view._33;
  const double m41 = view._41, m42 = view._42, m43 = view._43;
  const double det = (m33 * m21 - m31 * m23) * m12 + m11 * (m32 * m23 - m33 * m22) -
                     m13 * (m32 * m21 - m31 * m22);
  double d, b, c;
  if (m11 != 0.0) {
    c = (m11 * (m43 * m22 - m42 * m23) - m12 * (m43 * m21 - m41 * m23) +
         m13 * (m42 * m21 - m41 * m22)) /
        det;
    b = ((m11 * m32 - m31 * m12) * c + (m11 * m42 - m41 * m12)) / (m21 * m12 - m11 * m22);
    d = -(m41 + m31 * c + m21 * b) / m11;
  } else {
    d = ((m43 * m32 - m42 * m33) * m21 - (m43 * m31 - m33 * m41) * m22 +
         (m42 * m31 - m32 * m41) * m23) /
        det;
    b = (d * (m11 * m32 - m31 * m12) + (m32 * m41 - m42 * m31)) / (m31 * m22 - m32 * m21);
    c = -(m41 + m11 * d + m21 * b) / m31;
  }
  return {F(d + m13), F(b + m23), F(c + m33)};
}

}  // namespace zarn
