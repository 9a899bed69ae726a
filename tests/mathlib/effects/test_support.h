// Small helpers shared by the effects tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "ZarnMathLIB.h"

namespace zarn_test {

inline void ExpectVec(const VECTOR& got, float x, float y, float z, float tol = 0.0f) {
  EXPECT_NEAR(got.x, x, tol);
  EXPECT_NEAR(got.y, y, tol);
  EXPECT_NEAR(got.z, z, tol);
}

inline bool SameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

}  // namespace zarn_test
