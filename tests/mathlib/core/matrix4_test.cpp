// 4x4 matrix exports: products and their aliasing, point and box transforms, the rotation and
// camera helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ZarnMathLIB.h"
#include "support/vector_expect.h"
#include "core/matrix4.h"

namespace {

using zarn_test::ExpectVecNear;

MATRIX Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

MATRIX Sample(float k) {
  MATRIX m;
  float* f = &m._11;
  for (int i = 0; i < 16; ++i) f[i] = k * static_cast<float>(i + 1) - 3.0f;  // NOLINT
  return m;
}

// Textbook row-by-column product in double, for comparison.
MATRIX Reference(const MATRIX& a, const MATRIX& b) {
  float fa[16], fb[16], fo[16];
  std::memcpy(fa, &a, 64);
  std::memcpy(fb, &b, 64);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += static_cast<double>(fa[i * 4 + k]) * fb[k * 4 + j];
      fo[i * 4 + j] = static_cast<float>(s);
    }
  }
  MATRIX o;
  std::memcpy(&o, fo, 64);
  return o;
}

void ExpectMatrix(const MATRIX& got, const MATRIX& want, float tol) {
  float g[16], w[16];
  std::memcpy(g, &got, 64);
  std::memcpy(w, &want, 64);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(g[i], w[i], tol) << "entry " << i;
}


TEST(Matrix4, ProductsMatchTheTextbookProduct) {
  const MATRIX a = Sample(0.5f), b = Sample(-0.25f);
  MATRIX out;
  MatrixMultiply(&out, &a, &b);
  ExpectMatrix(out, Reference(a, b), 1e-4f);
  MatrixMultiplyDE(&out, &a, &b);
  ExpectMatrix(out, Reference(a, b), 1e-4f);
}

TEST(Matrix4, ProductAliasing) {
  const MATRIX a = Sample(0.5f), b = Sample(-0.25f);
  const MATRIX want = Reference(a, b);
  MATRIX x = a;
  MatrixMultiply(&x, &x, &b);  // out = a is allowed
  ExpectMatrix(x, want, 1e-4f);
  MATRIX y = b;
  MatrixMultiplyDE(&y, &a, &y);  // out = b is allowed for the DE product
  ExpectMatrix(y, want, 1e-4f);
  MATRIX z = a;
  MatrixMultiplyDE(&z, &z, &b);
  ExpectMatrix(z, want, 1e-4f);
}

TEST(Matrix4, RotationZTurnsXIntoY) {
  MATRIX m;
  MatrixRotationZ(&m, 1.5707963705062866f);
  const VECTOR x{1, 0, 0};
  VECTOR out;
  MatrixVectorTransform(&out, &m, &x);
  ExpectVecNear(out, 0, 1, 0);
}

TEST(Matrix4, TexMatrixOfIdentitySettings) {
  MATRIX m;
  std::memset(&m, 0x7F, sizeof m);
  CreateTexMatrix(&m, 1, 1, 0, 0, 0);
  ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 0);
  // A half turn (1.8 units of 100 degrees) about the texture centre maps (0, 0) to (1, 1).
  CreateTexMatrix(&m, 1, 1, 0, 0, 1.8f);
  const float u = 0 * m._11 + 0 * m._21 + m._31;
  const float v = 0 * m._12 + 0 * m._22 + m._32;
  EXPECT_NEAR(u, 1.0f, 1e-6f);
  EXPECT_NEAR(v, 1.0f, 1e-6f);
}

TEST(Matrix4, CreateWithoutRotation) {
  const VECTOR one{1, 1, 1}, zero{0, 0, 0}, t{1, 2, 3};
  MATRIX m;
  MatrixCreate(&m, &one, &zero, &t);
  ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, 0);
  // Scale first, then rotate about Z by a quarter turn: (1, 0, 0) -> (2, 0, 0) -> (0, 2, 0).
  const VECTOR scale{2, 3, 4}, quarterZ{0, 0, 1.5707963705062866f};
  MatrixCreate(&m, &scale, &quarterZ, &zero);
  VECTOR out;
  const VECTOR x{1, 0, 0};
  MatrixVectorTransform(&out, &m, &x);
  ExpectVecNear(out, 0, 2, 0);
}

TEST(Matrix4, GuardedTransformKeepsDestinationWhenWVanishes) {
  MATRIX m = Identity();
  m._44 = 0.0f;  // w = 0 for every point with zero last column
  VECTOR dest{7, 8, 9};
  EXPECT_FALSE(zarn::TransformCoordGuarded({1, 2, 3}, m, dest));
  ExpectVecNear(dest, 7, 8, 9, 0);
  m._44 = 2.0f;
  EXPECT_TRUE(zarn::TransformCoordGuarded({1, 2, 3}, m, dest));
  ExpectVecNear(dest, 0.5f, 1, 1.5f, 0);
  // The unguarded transform divides anyway.
  m._44 = 0.0f;
  const VECTOR inf = zarn::TransformCoord({1, 0, 0}, m);
  EXPECT_TRUE(std::isinf(inf.x));
}

TEST(Matrix4, ArrayTransformsDivideByW) {
  MATRIX m = Identity();
  m._41 = 1;
  m._44 = 2;
  const VECTOR in[2] = {{1, 2, 3}, {3, 4, 5}};
  VECTOR out[3] = {{}, {}, {9, 9, 9}};
  ZarnVectorMultMatrix(&m, in, out, 2);
  ExpectVecNear(out[0], 1, 1, 1.5f, 0);
  ExpectVecNear(out[1], 2, 2, 2.5f, 0);
  ExpectVecNear(out[2], 9, 9, 9, 0);  // nothing past count
  ZarnVectorMultMatrix(&m, in, out + 2, 0);
  ExpectVecNear(out[2], 9, 9, 9, 0);
  BBOX boxes[1] = {{-1, -1, -1, 1, 1, 1}};
  ZarnBoxesMultMatrix(&m, boxes, boxes, 1);  // in place
  EXPECT_EQ(boxes[0].minx, 0.0f);
  EXPECT_EQ(boxes[0].maxx, 1.0f);
  EXPECT_EQ(boxes[0].miny, -0.5f);
}

TEST(Matrix4, BoxAroundRotatedBox) {
  MATRIX m;
  MatrixRotationZ(&m, 0.78539818525314331f);
  const BBOX in{-1, -1, -1, 1, 1, 1};
  BBOX out;
  MatrixBboxMultiply(&out, &in, &m);
  const float r2 = std::sqrt(2.0f);
  EXPECT_NEAR(out.minx, -r2, 1e-6f);
  EXPECT_NEAR(out.maxx, r2, 1e-6f);
  EXPECT_NEAR(out.miny, -r2, 1e-6f);
  EXPECT_NEAR(out.maxy, r2, 1e-6f);
  EXPECT_EQ(out.minz, -1.0f);
  EXPECT_EQ(out.maxz, 1.0f);
  // A corner whose w vanishes counts as the origin.
  MATRIX p = Identity();
  p._14 = 1;  // w = x + 1: zero at x = -1
  const BBOX b{-1, 1, 1, 1, 2, 2};
  MatrixBboxMultiply(&out, &b, &p);
  EXPECT_EQ(out.minx, 0.0f);
  EXPECT_EQ(out.miny, 0.0f);
  EXPECT_EQ(out.maxx, 0.5f);
}

TEST(Matrix4, PolygonTransformCountsFromLast) {
  POLYGON polys[2];
  std::memset(polys, 0, sizeof polys);
  for (POLYGON& p : polys) {
    for (ZARN_VERTEX2& v : p.v) {
      v.x = 1;
      v.nx = 5;
    }
    p.user[0] = 42;
  }
  MATRIX m = Identity();
  m._41 = 10;
  MatrixPolygonMultiply(polys, &m, -1);
  EXPECT_EQ(polys[0].v[0].x, 1.0f);
  MatrixPolygonMultiply(polys, &m, 0);
  EXPECT_EQ(polys[0].v[2].x, 11.0f);
  EXPECT_EQ(polys[0].v[2].nx, 5.0f);  // normals untouched
  EXPECT_EQ(polys[0].user[0], 42u);
  EXPECT_EQ(polys[1].v[0].x, 1.0f);
}

TEST(Matrix4, ArbitraryRotations) {
  const VECTOR p{1, 0, 0};
  VECTOR axis{0, 0, 2};
  VECTOR out;
  ArbitraryRotate(&out, &p, 1.5707963705062866f, &axis);
  ExpectVecNear(out, 0, 1, 0);
  ExpectVecNear(axis, 0, 0, 1, 0);  // normalised in place
  VECTOR zeroAxis{0, 0, 0};
  ArbitraryRotate(&out, &p, 1.0f, &zeroAxis);
  ExpectVecNear(zeroAxis, 0, 0, 0, 0);

  VECTOR q{2, 1, 0};
  const VECTOR a{1, 1, 0}, b{1, 1, 5};
  ArbitraryRotate2(&out, &q, 1.5707963705062866f, &a, &b);
  ExpectVecNear(out, 1, 2, 0);
  ExpectVecNear(q, 1, 0, 0, 0);  // the caller's p keeps p - a
  ExpectVecNear(a, 1, 1, 0, 0);
}

TEST(Matrix4, RotationFromTo) {
  const VECTOR x{1, 0, 0}, y{0, 1, 0};
  MATRIX3 m;
  GetRotation_FromTo(&x, &y, &m);
  const MATRIX3 want{0, -1, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(0, std::memcmp(&m, &want, sizeof m));
  GetRotation_FromTo(&x, &x, &m);  // equal vectors: nearly-parallel branch, identity
  const float* f = &m.m00;
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(f[i], i % 4 == 0 ? 1.0f : 0.0f, 1e-6f) << i;  // NOLINT
  // Opposite vectors also take that branch and give a half turn.
  const VECTOR nx{-1, 0, 0};
  GetRotation_FromTo(&x, &nx, &m);
  EXPECT_NEAR(m.m00 * x.x, -1.0f, 1e-6f);
  EXPECT_NEAR(m.m10, 0.0f, 1e-6f);
  EXPECT_NEAR(m.m20, 0.0f, 1e-6f);
}

TEST(Matrix4, ViewTargetFromViewMatrix) {
  MATRIX view = Identity();
  view._41 = -1;
  view._42 = -2;
  view._43 = -3;
  VECTOR out;
  EXPECT_EQ(GetView_FromMatrix(&view, nullptr, &out), 0);
  ExpectVecNear(out, 1, 2, 4);
  // _11 = 0: a camera turned a quarter about Y, eye at (5, 0, 0).
  // R = Ry(90) as a view rotation; row 4 = -eye * R.
  MATRIX v2{0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -5, 1};
  GetView_FromMatrix(&v2, nullptr, &out);
  ExpectVecNear(out, 5 + 1, 0, 0);
}

}  // namespace
