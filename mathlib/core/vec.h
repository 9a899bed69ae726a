// Small internal value operations on the shared VECTOR record, for every family's code.
// Arithmetic is plain float unless a routine says otherwise; exactness-sensitive routines do
// their own widening.
#pragma once

#include "ZarnMathLIB/records.h"

namespace zarn {

inline VECTOR operator+(VECTOR a, VECTOR b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline VECTOR operator-(VECTOR a, VECTOR b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline VECTOR operator-(VECTOR a) { return {-a.x, -a.y, -a.z}; }
inline VECTOR operator*(VECTOR a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline VECTOR operator*(float s, VECTOR a) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(VECTOR a, VECTOR b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// a x b = (a.y*b.z - a.z*b.y, a.z*b.x - a.x*b.z, a.x*b.y - a.y*b.x)
inline VECTOR Cross(VECTOR a, VECTOR b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float LengthSquared(VECTOR a) { return Dot(a, a); }
inline VECTOR PositionOf(const ZARN_VERTEX& v) { return {v.x, v.y, v.z}; }
inline VECTOR PositionOf(const ZARN_VERTEX2& v) { return {v.x, v.y, v.z}; }

}  // namespace zarn
