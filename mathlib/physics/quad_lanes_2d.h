// Four corners of an outline (or four axes) as lanes, for the two-dimensional code that works on
// boxes four at a time: loading, turning and projecting them with the same products and sums as
// the corner-by-corner forms, so the results are those forms' to the bit.
#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>

#include "ZarnMathLIB/physics.h"

namespace zarn::physics {

struct Quad {
  __m128 x, y;
};

[[gnu::always_inline]] inline Quad LoadQuad(const VEC2* pts) {
  const __m128 low = _mm_loadu_ps(&pts[0].x);   // x0 y0 x1 y1
  const __m128 high = _mm_loadu_ps(&pts[2].x);  // x2 y2 x3 y3
  return {_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))};
}

// (xx x + xy y, yx x + yy y) in every lane: a body's ToWorld with its matrix given as
// (m0, m2, m1, m3), its ToLocal with it given as (m0, m1, m2, m3).
[[gnu::always_inline]] inline Quad TurnQuad(Quad p, float xx, float xy, float yx, float yy) {
  return {_mm_add_ps(_mm_mul_ps(_mm_set1_ps(xx), p.x), _mm_mul_ps(_mm_set1_ps(xy), p.y)),
          _mm_add_ps(_mm_mul_ps(_mm_set1_ps(yx), p.x), _mm_mul_ps(_mm_set1_ps(yy), p.y))};
}

// The extent of the four corners along axis. Over a zero or a NaN the smallest and largest
// depend on the order they are taken in: false then, and the caller goes corner by corner.
[[gnu::always_inline]] inline bool ProjectQuad(Quad corners, VEC2 axis, float& lo, float& hi) {
  const __m128 d = _mm_add_ps(_mm_mul_ps(corners.x, _mm_set1_ps(axis.x)), _mm_mul_ps(corners.y, _mm_set1_ps(axis.y)));
  if (_mm_movemask_ps(_mm_or_ps(_mm_cmpunord_ps(d, d), _mm_cmpeq_ps(d, _mm_setzero_ps()))) != 0) return false;
  __m128 l = _mm_min_ps(d, _mm_shuffle_ps(d, d, _MM_SHUFFLE(2, 3, 0, 1)));
  __m128 h = _mm_max_ps(d, _mm_shuffle_ps(d, d, _MM_SHUFFLE(2, 3, 0, 1)));
  l = _mm_min_ps(l, _mm_shuffle_ps(l, l, _MM_SHUFFLE(1, 0, 3, 2)));
  h = _mm_max_ps(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 0, 3, 2)));
  lo = _mm_cvtss_f32(l);
  hi = _mm_cvtss_f32(h);
  return true;
}

}  // namespace zarn::physics

#endif
