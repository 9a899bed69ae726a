// Vector and plane exports: zero handling, precision and the argument orders of both families.
#include <gtest/gtest.h>

#include <cmath>

#include "ZarnMathLIB.h"
#include "support/vector_expect.h"

namespace {

using zarn_test::ExpectVecNear;


TEST(Vectors, NormalizeKeepsZeroAndReturnsLength) {
  VECTOR zero{0, 0, 0};
  EXPECT_EQ(VECTOR_Normalize(&zero), 0.0f);
  ExpectVecNear(zero, 0, 0, 0, 0);
  VECTOR v{3, 0, 4};
  EXPECT_EQ(VECTOR_Normalize(&v), 5.0f);
  EXPECT_EQ(v.x, 0.6f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, 0.8f);
  // A length that underflows when squared counts as zero: nothing is divided by it.
  VECTOR tiny{1e-30f, 0, 0};
  EXPECT_EQ(VECTOR_Normalize(&tiny), 0.0f);
  EXPECT_EQ(tiny.x, 1e-30f);
}

TEST(Vectors, Vec3NormalizeHasNoZeroTest) {
  const VECTOR zero{0, 0, 0};
  VECTOR out{1, 1, 1};
  Vec3Normalize(&out, &zero);
  EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y) && std::isnan(out.z));
  const VECTOR v{0, 3, 4};
  Vec3Normalize(&out, &v);
  ExpectVecNear(out, 0, 0.6f, 0.8f);
}

TEST(Vectors, PlaneNormalizeUsesAllFourCoefficients) {
  PLANE p{0, 0, 2, 0};
  PlaneNormalize(&p, &p);
  EXPECT_EQ(p.c, 1.0f);
  EXPECT_EQ(p.d, 0.0f);
  PLANE q{0, 3, 0, 4};
  PLANE out;
  PlaneNormalize(&out, &q);
  EXPECT_EQ(out.b, 0.6f);
  EXPECT_EQ(out.d, 0.8f);
}

TEST(Vectors, PlaneDotsDifferByTwiceD) {
  const PLANE plane{0.5f, -0.25f, 2.0f, 3.5f};
  const VECTOR p{1.5f, 2.0f, -3.0f};
  EXPECT_EQ(PlaneDotVec(&plane, &p) - BSPPlaneDotVec(&plane, &p), 7.0f);
  EXPECT_EQ(PlaneDotVec(&plane, &p), 0.75f - 0.5f - 6.0f + 3.5f);
}

TEST(Vectors, CompareIsInclusiveOfEps) {
  const VECTOR a{1, 2, 3};
  const VECTOR same{1, 2, 3};
  const VECTOR b{1.5f, 2, 3};
  EXPECT_EQ(VECTOR_Compare(&a, &same, 0.0f), 1);
  EXPECT_EQ(VECTOR_Compare(&a, &b, 0.0f), 0);
  EXPECT_EQ(VECTOR_Compare(&a, &b, 0.5f), 1);
  EXPECT_EQ(VECTOR_Compare(&a, &b, 0.49f), 0);
  const VECTOR c{1, 2, 2.5f};
  EXPECT_EQ(VECTOR_Compare(&a, &c, 0.5f), 1);
}

TEST(Vectors, RotateAroundPointStepsAreIndependent) {
  const VECTOR centre{0, 0, 0};
  const VECTOR p{1, 0, 0};
  VECTOR out{7, 8, 9};
  VECTOR_RotateAroundPoint(&p, &centre, 0.0f, -0.0f, 0.0f, &out);
  ExpectVecNear(out, 7, 8, 9, 0);  // all steps skipped, even for -0
  const float halfPi = 1.5707963705062866f;
  VECTOR_RotateAroundPoint(&p, &centre, 0.0f, 0.0f, halfPi, &out);
  ExpectVecNear(out, 0, -1, 9);
  // With two angles the later step overwrites what the earlier wrote to a shared component.
  const VECTOR q{1, 2, 3};
  const VECTOR c2{1, 1, 1};
  VECTOR r = q;
  VECTOR_RotateAroundPoint(&q, &c2, halfPi, 0.0f, halfPi, &r);
  // ax writes y, z from d = (0, 1, 2); az then rewrites x, y from the same d.
  ExpectVecNear(r, 1 + 1, 1 - 0, 1 + 1);
  // out may be p itself.
  VECTOR self{1, 0, 0};
  VECTOR_RotateAroundPoint(&self, &centre, 0.0f, 0.0f, halfPi, &self);
  ExpectVecNear(self, 0, -1, 0);
}

TEST(Vectors, NormalUpRightBranches) {
  const float l = std::sqrt(0.82f);
  struct Case {
    VECTOR n;
    VECTOR up, right;
  };
  const Case cases[] = {
      {{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}},  // a component equals 1: the fixed right vectors
      {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
      // k = 1: right = n x (0, 1, 0) = (-0.1, 0, 0); up = right x -n = (0, -0.01, 0.09).
      {{0, 0.9f, 0.1f}, {0, -0.1f / l, 0.9f / l}, {-1, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},  // zero stays zero
  };
  for (const Case& c : cases) {
    VECTOR up, right;
    VECTOR_NormalUpRight(&c.n, &up, &right);
    ExpectVecNear(right, c.right.x, c.right.y, c.right.z);
    ExpectVecNear(up, c.up.x, c.up.y, c.up.z);
  }
  // Signed comparisons: a large negative x does not make x the axis.
  const VECTOR n{-5, 0.5f, 0.25f};
  VECTOR up, right;
  VECTOR_NormalUpRight(&n, &up, &right);
  // k = 1: right = n x (0, 1, 0) = (-0.25, 0, -5) normalised.
  const float lr = std::sqrt(0.0625f + 25.0f);
  ExpectVecNear(right, -0.25f / lr, 0, -5.0f / lr);
}

TEST(Vectors, FastLengthAndDistance) {
  const VECTOR zero{0, 0, 0};
  EXPECT_EQ(VECTOR_Length(&zero), 0.0f);
  const VECTOR x{1, 0, 0};
  EXPECT_NEAR(VECTOR_Length(&x), 1.0f, 1.2e-7f);
  const VECTOR a{1, 2, 3};
  const VECTOR b{4, 6, 3};
  EXPECT_NEAR(VECTOR_DistanceBetween(&a, &b), 5.0f, 1e-6f);
  EXPECT_EQ(Vec3Dist(&a, &b), 5.0f);
  EXPECT_EQ(Vec3Length(&b), std::sqrt(61.0f));
}

TEST(Vectors, ReflectAboutUnitNormal) {
  const VECTOR v{1, -1, 0};
  const VECTOR n{0, 1, 0};
  VECTOR out;
  VECTOR_Reflects(&v, &n, &out);
  ExpectVecNear(out, 1, 1, 0);
  VECTOR self{3, -4, 5};
  VECTOR_Reflects(&self, &n, &self);
  ExpectVecNear(self, 3, 4, 5, 2e-6f);
}

TEST(Vectors, ArgumentOrdersAndAliasing) {
  const VECTOR a{1, 2, 3};
  const VECTOR b{4, 5, 6};
  VECTOR out;
  VECTOR_Add(&a, &b, &out);
  ExpectVecNear(out, 5, 7, 9, 0);
  VECTOR_Subtract(&a, &b, &out);
  ExpectVecNear(out, -3, -3, -3, 0);
  VECTOR_Scale(&a, 2.0f, &out);
  ExpectVecNear(out, 2, 4, 6, 0);
  VECTOR_MA(&a, 2.0f, &b, &out);
  ExpectVecNear(out, 9, 12, 15, 0);
  VECTOR_AddScaled(&a, &b, 2.0f, &out);
  ExpectVecNear(out, 9, 12, 15, 0);
  VECTOR_CrossProduct(&a, &b, &out);
  ExpectVecNear(out, -3, 6, -3, 0);
  VECTOR c = a;
  Vec3Cross(&c, &c, &b);  // the output is one of the inputs
  ExpectVecNear(c, -3, 6, -3, 0);
  EXPECT_EQ(VECTOR_DotProduct(&a, &b), 32.0f);
  EXPECT_EQ(Vec3Dot(&a, &b), 32.0f);
  EXPECT_EQ(fDotProduct(&a, &b), 32.0f);
  VECTOR v;
  VECTOR_Set(&v, 1, 2, 3);
  float x, y, z;
  VECTOR_Get(&v, &x, &y, &z);
  EXPECT_EQ(x + y + z, 6.0f);
  VECTOR_Inverse(&v);
  ExpectVecNear(v, -1, -2, -3, 0);
  VECTOR_Copy(&b, &v);
  ExpectVecNear(v, 4, 5, 6, 0);
  VECTOR_Clear(&v);
  ExpectVecNear(v, 0, 0, 0, 0);
}

TEST(Vectors, DotProductIsRoundedOnce) {
  // 1 + 1e-8 - 1 vanishes in float steps but not in double: the sum is rounded only at the end.
  const VECTOR a{1.0f, 1e-8f, -1.0f};
  const VECTOR b{1.0f, 1.0f, 1.0f};
  EXPECT_EQ(VECTOR_DotProduct(&a, &b), 1e-8f);
  EXPECT_EQ(fDotProduct(&a, &b), 1e-8f);
}

}  // namespace
