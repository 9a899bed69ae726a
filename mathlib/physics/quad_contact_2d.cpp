// The contact search for two four-corner outlines (boxes: most of a world), four lanes at a time.
// It computes every value the general search computes, with the same operations on the same
// operands (products and sums are taken in the same order and never fused), so its contacts are
// the general search's to the bit; lanes replace loops only where the order of a loop cannot
// show. Minimum and maximum are the exception: over a NaN, or two zeros of either sign, their
// result depends on the order they are taken in, so a pair whose projections have a NaN, or a
// zero at an extreme, is left to the general search.
#include "physics/quad_contact_2d.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cmath>
#include <utility>

#include "core/fast_math.h"
#include "physics/contact_parts_2d.h"
#include "physics/quad_lanes_2d.h"

namespace zarn::physics {
namespace {

// How far (relative) a penetration over a rounded length may stray from the exact one: some
// forty times the few units in the last place that the two roots and divisions can differ by.
constexpr float kRoughTolerance = 1e-5f;

template <int Lane>
__m128 Broadcast(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

__m128 Select(__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }

struct Spans {
  __m128 lo, hi;
  __m128 special;  // lanes whose projections hold a NaN, or a zero at an extreme
};

// The projections of four corners onto four axes (one axis per lane): corner by corner, the
// minimum and maximum per lane.
[[gnu::always_inline]] inline Spans ProjectOnAxes(Quad corners, __m128 axX, __m128 axY) {
  const __m128 d0 = _mm_add_ps(_mm_mul_ps(Broadcast<0>(corners.x), axX), _mm_mul_ps(Broadcast<0>(corners.y), axY));
  const __m128 d1 = _mm_add_ps(_mm_mul_ps(Broadcast<1>(corners.x), axX), _mm_mul_ps(Broadcast<1>(corners.y), axY));
  const __m128 d2 = _mm_add_ps(_mm_mul_ps(Broadcast<2>(corners.x), axX), _mm_mul_ps(Broadcast<2>(corners.y), axY));
  const __m128 d3 = _mm_add_ps(_mm_mul_ps(Broadcast<3>(corners.x), axX), _mm_mul_ps(Broadcast<3>(corners.y), axY));
  const __m128 lo = _mm_min_ps(_mm_min_ps(d0, d1), _mm_min_ps(d2, d3));
  const __m128 hi = _mm_max_ps(_mm_max_ps(d0, d1), _mm_max_ps(d2, d3));
  // Only a NaN anywhere (the sum shows it) or a zero at an extreme makes the order show.
  const __m128 sum = _mm_add_ps(_mm_add_ps(d0, d1), _mm_add_ps(d2, d3));
  const __m128 zero = _mm_setzero_ps();
  return {lo, hi, _mm_or_ps(_mm_cmpunord_ps(sum, sum), _mm_or_ps(_mm_cmpeq_ps(lo, zero), _mm_cmpeq_ps(hi, zero)))};
}

// The separating-axis test of the search on four axes at once: per lane, whether the axis keeps
// the pair apart for the whole step (reject), else its value (the smaller penetration, or the
// time of impact) and whether that is an impact.
struct AxisTests {
  __m128 reject, value, impact;
};

[[gnu::always_inline]] inline AxisTests TestAxes(__m128 paLo, __m128 paHi, __m128 pbLo, __m128 pbHi, __m128 axX,
                                                 __m128 axY, VEC2 relVel, float dt) {
  const __m128 zero = _mm_setzero_ps();
  const __m128 d0 = _mm_sub_ps(paLo, pbHi);
  const __m128 d1 = _mm_sub_ps(pbLo, paHi);
  const __m128 overlap = _mm_and_ps(_mm_cmple_ps(d0, zero), _mm_cmple_ps(d1, zero));
  const __m128 penetration = Select(_mm_cmpgt_ps(d0, d1), d0, d1);
  // Resting contacts overlap on every axis: nothing to divide.
  if (_mm_movemask_ps(overlap) == 0xF) return {zero, penetration, zero};
  const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(relVel.x), axX), _mm_mul_ps(_mm_set1_ps(relVel.y), axY));
  const __m128 sign = _mm_set1_ps(-0.0f);
  const __m128 slow = _mm_cmplt_ps(_mm_andnot_ps(sign, v), _mm_set1_ps(kMinClosingSpeed2D));
  const __m128 t0 = _mm_div_ps(_mm_xor_ps(d0, sign), v);
  const __m128 t1 = _mm_div_ps(d1, v);
  const __m128 swap = _mm_cmpgt_ps(t0, t1);
  const __m128 first = Select(swap, t1, t0);
  const __m128 second = Select(swap, t0, t1);
  const __m128 time = Select(_mm_cmpgt_ps(first, zero), first, second);
  const __m128 inStep = _mm_and_ps(_mm_cmpge_ps(time, zero), _mm_cmple_ps(time, _mm_set1_ps(dt)));
  return {_mm_andnot_ps(overlap, _mm_or_ps(slow, _mm_andnot_ps(inStep, _mm_castsi128_ps(_mm_set1_epi32(-1))))),
          Select(overlap, penetration, time), _mm_andnot_ps(overlap, _mm_cmpgt_ps(time, zero))};
}

// The support feature of four corners along dir, as the general search finds it: the corners
// within the tolerance of the extreme, reduced to the lowest and highest along the tangent
// (whose tangent coordinates go to at[]).
[[gnu::always_inline]] inline int QuadSupport(Quad corners, VEC2 dir, VEC2 tangent, VEC2 out[2], float at[2]) {
  float xs[4], ys[4], along[4], across[4];
  _mm_storeu_ps(xs, corners.x);
  _mm_storeu_ps(ys, corners.y);
  _mm_storeu_ps(along,
               _mm_add_ps(_mm_mul_ps(corners.x, _mm_set1_ps(dir.x)), _mm_mul_ps(corners.y, _mm_set1_ps(dir.y))));
  _mm_storeu_ps(across, _mm_add_ps(_mm_mul_ps(corners.x, _mm_set1_ps(tangent.x)),
                                  _mm_mul_ps(corners.y, _mm_set1_ps(tangent.y))));
  float best = along[0];
  for (int i = 1; i < 4; ++i) best = along[i] > best ? along[i] : best;
  int lo = -1, hi = -1;
  for (int i = 0; i < 4; ++i) {
    if (along[i] < best - kSupportTolerance2D) continue;
    if (lo < 0 || across[i] < across[lo]) lo = i;
    if (hi < 0 || across[i] > across[hi]) hi = i;
  }
  out[0] = {xs[lo], ys[lo]};
  out[1] = {xs[hi], ys[hi]};
  at[0] = across[lo];
  at[1] = across[hi];
  return (lo == hi || across[hi] == across[lo]) ? 1 : 2;
}

}  // namespace

// Built twice where the loader can choose (ELF): where the processor has AVX its three-operand
// forms spare the register copies that two-operand SSE needs (the same operations, so the same
// results; no fused forms are enabled).
#if defined(__ELF__) && defined(__x86_64__)
#define ZARN_QUAD_CLONES [[gnu::target_clones("avx", "default")]]
#else
#define ZARN_QUAD_CLONES
#endif
ZARN_QUAD_CLONES int SearchQuadContact(const RIGIDBODY2D& a, ContactShape2D& sa, const RIGIDBODY2D& b, float dt,
                                       Contact2D& out) {
  if (sa.axisCount < 0) FindOwnAxes(a, sa);
  if (sa.axisCount != 4) return -1;  // a flat or folded outline: the general search

  // Everything in a's frame, as the general search has it.
  const VEC2 relPos = ToLocal(a, b.position - a.position);
  const VEC2 relVel = ToLocal(a, a.velocity - b.velocity);
  const float* ma = a.orientationMatrix;
  const float* mb = b.orientationMatrix;
  const Quad A = LoadQuad(a.localVertices);
  Quad B = TurnQuad(TurnQuad(LoadQuad(b.localVertices), mb[0], mb[2], mb[1], mb[3]), ma[0], ma[1], ma[2], ma[3]);
  B = {_mm_add_ps(B.x, _mm_set1_ps(relPos.x)), _mm_add_ps(B.y, _mm_set1_ps(relPos.y))};

  // a's own axes, kept with a's extent along them.
  const __m128 ownAxX = _mm_loadu_ps(sa.quad[0]), ownAxY = _mm_loadu_ps(sa.quad[1]);
  const Spans bOnOwn = ProjectOnAxes(B, ownAxX, ownAxY);

  // b's edges: the perpendicular of corner i to corner i + 1; edges too short have no axis.
  const Quad next{_mm_shuffle_ps(B.x, B.x, _MM_SHUFFLE(0, 3, 2, 1)), _mm_shuffle_ps(B.y, B.y, _MM_SHUFFLE(0, 3, 2, 1))};
  const __m128 edgeAxX = _mm_xor_ps(_mm_sub_ps(next.y, B.y), _mm_set1_ps(-0.0f));
  const __m128 edgeAxY = _mm_sub_ps(next.x, B.x);
  const __m128 edgeSquared = _mm_add_ps(_mm_mul_ps(edgeAxX, edgeAxX), _mm_mul_ps(edgeAxY, edgeAxY));
  const int edgeMask = _mm_movemask_ps(_mm_cmpgt_ps(edgeSquared, _mm_set1_ps(kMinEdgeLengthSquared2D)));
  const Spans aOnEdges = ProjectOnAxes(A, edgeAxX, edgeAxY);
  const Spans bOnEdges = ProjectOnAxes(B, edgeAxX, edgeAxY);
  if (_mm_movemask_ps(bOnOwn.special) != 0 ||
      (_mm_movemask_ps(_mm_or_ps(aOnEdges.special, bOnEdges.special)) & edgeMask) != 0)
    return -1;

  const AxisTests own = TestAxes(_mm_loadu_ps(sa.quad[2]), _mm_loadu_ps(sa.quad[3]), bOnOwn.lo, bOnOwn.hi, ownAxX,
                                 ownAxY, relVel, dt);
  const AxisTests edges = TestAxes(aOnEdges.lo, aOnEdges.hi, bOnEdges.lo, bOnEdges.hi, edgeAxX, edgeAxY, relVel, dt);
  // Which axis rejects first cannot show: any rejection is "no contact".
  if (_mm_movemask_ps(own.reject) != 0 || (_mm_movemask_ps(edges.reject) & edgeMask) != 0) return 0;

  // The candidate axes in the general search's order: a's, b's edges, the relative velocity's
  // normal; with their values and, when no axis gives an impact (the values are penetrations),
  // their lengths.
  int lane[9];  // which of b's edge lanes each axis after a's four is, or -1 for the swept one
  VEC2 swept{};
  float values[9] = {};  // zeros where fewer axes are found: four lanes read them
  float squares[9] = {};
  float lanes[5][4];
  _mm_storeu_ps(lanes[0], own.value);
  _mm_storeu_ps(lanes[1], edges.value);
  _mm_storeu_ps(lanes[2], edgeAxX);
  _mm_storeu_ps(lanes[3], edgeAxY);
  _mm_storeu_ps(lanes[4], edgeSquared);
  bool anyImpact = (_mm_movemask_ps(own.impact) | (_mm_movemask_ps(edges.impact) & edgeMask)) != 0;
  int axisCount = 4;
  for (int k = 0; k < 4; ++k) values[k] = lanes[0][k];
  for (int i = 0; i < 4; ++i) {
    if (!(edgeMask & (1 << i))) continue;
    lane[axisCount] = i;
    values[axisCount] = lanes[1][i];
    squares[axisCount++] = lanes[4][i];
  }
  if (Dot(relVel, relVel) > kSweptAxisSpeedSquared2D) {
    const VEC2 axis{-relVel.y, relVel.x};
    float paLo, paHi, pbLo, pbHi;
    if (!ProjectQuad(A, axis, paLo, paHi) || !ProjectQuad(B, axis, pbLo, pbHi)) return -1;
    // The same test as the lanes', on one axis.
    const float d0 = paLo - pbHi;
    const float d1 = pbLo - paHi;
    float value;
    if (d0 <= 0.0f && d1 <= 0.0f) {
      value = d0 > d1 ? d0 : d1;
    } else {
      const float v = Dot(relVel, axis);
      if (std::fabs(v) < kMinClosingSpeed2D) return 0;
      float t0 = -d0 / v;
      float t1 = d1 / v;
      if (t0 > t1) std::swap(t0, t1);
      value = t0 > 0.0f ? t0 : t1;
      if (!(value >= 0.0f && value <= dt)) return 0;
      anyImpact = anyImpact || value > 0.0f;
    }
    swept = axis;
    lane[axisCount] = -1;
    values[axisCount] = value;
    squares[axisCount++] = Dot(axis, axis);
  }

  // The axis of the latest impact, or else the one of least penetration over its length.
  const auto axisAt = [&](int i) -> VEC2 {
    if (i < 4) return {sa.quad[0][i], sa.quad[1][i]};
    return lane[i] < 0 ? swept : VEC2{lanes[2][lane[i]], lanes[3][lane[i]]};
  };
  int best = -1;
  float t = 0.0f;
  float inverse = 0.0f;  // FastInvSqrt of the best axis's squared length, when known
  if (anyImpact) {
    for (int i = 0; i < axisCount; ++i) {
      if (values[i] > 0.0f && (best < 0 || values[i] > t)) {
        best = i;
        t = values[i];
      }
    }
    const VEC2 axis = axisAt(best);
    inverse = FastInvSqrt(Dot(axis, axis));
  } else {
    if (!sa.lengthsKnown) FindOwnLengths(sa);
    float inverses[9];
    _mm_storeu_ps(inverses, _mm_loadu_ps(sa.quad[5]));
    _mm_storeu_ps(values, _mm_div_ps(_mm_loadu_ps(values), _mm_loadu_ps(sa.quad[4])));
    // The lengths of b's edges and of the swept axis cost a root each (a long chain of
    // dependent steps), and most of those axes are far from the least penetration. A rounded
    // root, within a few units in the last place of the library's, tells those apart; only the
    // axes near the best get their exact value.
    float rough[8];
    _mm_storeu_ps(rough, _mm_div_ps(_mm_loadu_ps(values + 4), _mm_sqrt_ps(_mm_loadu_ps(squares + 4))));
    float top = values[0];
    for (int k = 1; k < 4; ++k) top = values[k] > top ? values[k] : top;
    bool ordered = std::isfinite(top);
    if (axisCount == 9) rough[4] = values[8] / std::sqrt(squares[8]);
    for (int i = 4; i < axisCount; ++i) {
      const float r = rough[i - 4];
      ordered = ordered && std::isfinite(r);
      top = r > top ? r : top;
    }
    float lastSquare = -1.0f, lastInverse = 0.0f;
    for (int i = 0; i < axisCount; ++i) {
      if (i >= 4) {
        const float r = rough[i - 4];
        // An axis clearly below the best cannot be picked: it needs no exact value.
        if (ordered && r < top - kRoughTolerance * (std::fabs(r) + std::fabs(top)) - 1e-30f) continue;
        if (!(squares[i] == lastSquare)) {  // edges of equal length share their root
          lastSquare = squares[i];
          lastInverse = FastInvSqrt(squares[i]);
        }
        inverses[i] = lastInverse;
        values[i] = values[i] / (squares[i] == 0.0f ? 0.0f : lastInverse * squares[i]);
      }
      if (best < 0 || values[i] > t) {
        best = i;
        t = values[i];
      }
    }
    inverse = inverses[best];
  }
  VEC2 normal = axisAt(best) * inverse;
  if (Dot(normal, relPos) < 0.0f) normal = -normal;  // from a towards b

  // Support features at the moment of contact: b moves against a by -relVel until then.
  const float tc = t > 0.0f ? t : 0.0f;
  const VEC2 shift = relVel * -tc;
  B = {_mm_add_ps(B.x, _mm_set1_ps(shift.x)), _mm_add_ps(B.y, _mm_set1_ps(shift.y))};
  const VEC2 tangent{-normal.y, normal.x};
  VEC2 fa[2], fb[2];
  float atA[2], atB[2];
  const int nfa = QuadSupport(A, normal, tangent, fa, atA);
  const int nfb = QuadSupport(B, -normal, tangent, fb, atB);
  out.pairCount = ContactPairs(fa, atA, nfa, fb, atB, nfb, out.pairs);

  FinishInWorld(a, normal, t, tc, out);
  return 1;
}

}  // namespace zarn::physics

#endif
