// Scalar math exports. The exact functions take the float argument to double, call the C++
// library and round once; the fast ones are the table and bit-pattern routines of fast_math.h.
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/export.h"
#include "core/fast_math.h"

namespace {
double D(float x) { return static_cast<double>(x); }
float F(double x) { return static_cast<float>(x); }
}  // namespace

ZARN_EXPORT float ZARN_CALL InverseSqrt(float x) { return zarn::FastInvSqrt(x); }

// One Newton step from the classic first guess, in single precision throughout.
ZARN_EXPORT float ZARN_CALL rSqrtEX(float x) {
  const int32_t i = std::bit_cast<int32_t>(x);
  const float y = std::bit_cast<float>(0x5F3759DF - (i >> 1));
  return y * (1.5f - (0.5f * x) * y * y);
}

// InverseSqrt(0) is +infinity, so the square root of 0 comes out as exactly 0.
ZARN_EXPORT float ZARN_CALL FastSqrtEX(float x) { return 1.0f / zarn::FastInvSqrt(x); }

ZARN_EXPORT float ZARN_CALL FastSqrt2(float x) { return zarn::TableSqrt(x); }

ZARN_EXPORT float ZARN_CALL fSqrt(float x) { return std::sqrt(x); }

ZARN_EXPORT float ZARN_CALL FastSin(float x) { return F(std::sin(D(x))); }
ZARN_EXPORT_ALIAS(float, fSin, FastSin, (float x))

ZARN_EXPORT float ZARN_CALL FastCos(float x) { return F(std::cos(D(x))); }
ZARN_EXPORT_ALIAS(float, fCos, FastCos, (float x))

ZARN_EXPORT float ZARN_CALL Fast_Sin2(float x) { return zarn::TableSin(x); }
ZARN_EXPORT float ZARN_CALL Fast_Cos2(float x) { return zarn::TableCos(x); }

ZARN_EXPORT float ZARN_CALL fTan(float x) { return F(std::tan(D(x))); }
ZARN_EXPORT float ZARN_CALL farcSin(float x) { return F(std::asin(D(x))); }
ZARN_EXPORT float ZARN_CALL farcCos(float x) { return F(std::acos(D(x))); }
ZARN_EXPORT float ZARN_CALL farcTan(float x) { return F(std::atan(D(x))); }

// The first argument is y: the angle of the point (x, y).
ZARN_EXPORT float ZARN_CALL farcTan2(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

ZARN_EXPORT float ZARN_CALL fSinh(float x) { return F(std::sinh(D(x))); }
ZARN_EXPORT float ZARN_CALL fCosh(float x) { return F(std::cosh(D(x))); }
ZARN_EXPORT float ZARN_CALL fTanh(float x) { return F(std::tanh(D(x))); }
ZARN_EXPORT float ZARN_CALL fExp(float x) { return F(std::exp(D(x))); }
ZARN_EXPORT float ZARN_CALL fLogN(float x) { return F(std::log(D(x))); }
ZARN_EXPORT float ZARN_CALL fLog10(float x) { return F(std::log10(D(x))); }

ZARN_EXPORT float ZARN_CALL fPow(float a, float b) {
  return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
}

ZARN_EXPORT float ZARN_CALL FAbs(float x) { return std::fabs(x); }
ZARN_EXPORT float ZARN_CALL fCeil(float x) { return std::ceil(x); }
ZARN_EXPORT float ZARN_CALL fFloor(float x) { return std::floor(x); }

// Counts are taken mod 32 as the processor's shift instructions do; unsigned arithmetic keeps
// the left shift of negative numbers well defined.
ZARN_EXPORT int ZARN_CALL Shift_LEFT(int a, int n) {
  return static_cast<int>(static_cast<uint32_t>(a) << (static_cast<uint32_t>(n) & 31u));
}
ZARN_EXPORT int ZARN_CALL Shift_RIGHT(int a, int n) {
  return a >> (static_cast<uint32_t>(n) & 31u);  // arithmetic: the sign bit is copied in
}
ZARN_EXPORT int ZARN_CALL Shift_NONE(int a) { return ~a; }

ZARN_EXPORT float ZARN_CALL ZARN_PI(void) { return 3.1415927410125732f; }
ZARN_EXPORT float ZARN_CALL ZARN_TWOPI(void) { return 6.2831854820251465f; }
ZARN_EXPORT float ZARN_CALL ZARN_RAD(void) { return 0.01745329238474369f; }

ZARN_EXPORT float ZARN_CALL ZARN_DEGtoRAD(float degrees) {
  return static_cast<float>(static_cast<double>(degrees) * 3.141592653589793 *
                            0.005555555555555556);
}

ZARN_EXPORT float ZARN_CALL ZARN_RADtoDEG(float radians) {
  return static_cast<float>(static_cast<double>(radians) * 180.0 * 0.3183098861837907);
}
