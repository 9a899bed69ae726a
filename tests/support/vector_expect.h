// Expectations on VECTOR values shared by the library's tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "ZarnMathLIB.h"

namespace zarn_test {

// Each component within tol of the wanted vector's.
inline void ExpectVecNear(VECTOR got, VECTOR want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// Each component within tol of (x, y, z).
inline void ExpectVecNear(VECTOR got, float x, float y, float z, float tol = 1e-6f) {
  ExpectVecNear(got, VECTOR{x, y, z}, tol);
}

inline bool Finite(VECTOR v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace zarn_test
