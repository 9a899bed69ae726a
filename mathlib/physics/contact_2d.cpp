// The pair contact of the 2D world: separating axes with a swept time of impact, one or two
// contact pairs, overlap removal by inverse-mass shares and the contact impulse with friction.
#include "physics/contact_2d.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "core/fast_math.h"
#include "physics/contact_parts_2d.h"
#include "physics/quad_contact_2d.h"
#include "physics/quad_lanes_2d.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarn::physics {
namespace {

constexpr int kMaxAxes = 2 * kMaxCorners2D + 1;

// The corner after corner i of a closed outline of n corners.
inline int NextCorner(int i, int n) { return i + 1 < n ? i + 1 : 0; }

// Static bodies neither move nor turn in a contact, whatever their stored inverses say.
float InvMass(const RIGIDBODY2D& b) { return IsStatic(b) ? 0.0f : b.invMass; }
float InvInertia(const RIGIDBODY2D& b) { return IsStatic(b) ? 0.0f : b.invInertia; }

struct Interval {
  float lo, hi;
};

[[gnu::always_inline]] inline Interval Project(const VEC2* pts, int n, VEC2 axis) {
  Interval r{Dot(pts[0], axis), Dot(pts[0], axis)};
  for (int i = 1; i < n; ++i) {
    const float p = Dot(pts[i], axis);
    r.lo = p < r.lo ? p : r.lo;
    r.hi = p > r.hi ? p : r.hi;
  }
  return r;
}

// An outline's corners for projecting onto axes. A four-corner outline (a box: most of a world)
// is also held as its x and y values in two registers, so an axis projects all four at once with
// the same products and sums; when a projection meets a zero or a NaN, whose minimum and maximum
// depend on the order they are taken in, it is taken corner by corner instead.
class Corners {
 public:
  Corners(const VEC2* pts, int n) : pts_(pts), n_(n) {
#if defined(__SSE2__)
    four_ = n == 4;
    if (four_) lanes_ = LoadQuad(pts);
#endif
  }

  Interval Project(VEC2 axis) const {
#if defined(__SSE2__)
    Interval r;
    if (four_ && ProjectQuad(lanes_, axis, r.lo, r.hi)) return r;
#endif
    return physics::Project(pts_, n_, axis);
  }

 private:
  const VEC2* pts_;
  int n_;
#if defined(__SSE2__)
  bool four_ = false;
  Quad lanes_;
#endif
};

// The edge normal (unnormalised) of edge i of a closed outline; false for an edge too short to
// have a direction.
inline bool EdgeAxis(const VEC2* pts, int n, int i, VEC2& axis) {
  const VEC2 e = pts[NextCorner(i, n)] - pts[i];
  axis = {-e.y, e.x};
  return Dot(axis, axis) > kMinEdgeLengthSquared2D;
}

// The corners of an outline within the tolerance of its extreme along dir (largest dir . p),
// reduced to the two extreme ones along the tangent: a corner, or an edge of two (their tangent
// coordinates go to at[]).
int SupportFeature(const VEC2* pts, int n, VEC2 dir, VEC2 tangent, VEC2 out[2], float at[2]) {
  float best = Dot(pts[0], dir);
  for (int i = 1; i < n; ++i) best = Dot(pts[i], dir) > best ? Dot(pts[i], dir) : best;
  int lo = -1, hi = -1;
  for (int i = 0; i < n; ++i) {
    if (Dot(pts[i], dir) < best - kSupportTolerance2D) continue;
    if (lo < 0 || Dot(pts[i], tangent) < Dot(pts[lo], tangent)) lo = i;
    if (hi < 0 || Dot(pts[i], tangent) > Dot(pts[hi], tangent)) hi = i;
  }
  out[0] = pts[lo];
  out[1] = pts[hi];
  at[0] = Dot(pts[lo], tangent);
  at[1] = Dot(pts[hi], tangent);
  return (lo == hi || at[1] == at[0]) ? 1 : 2;
}



// The impulse of one contact pair along n (pointing from b towards a). Returns nothing; applies
// the static-friction pass itself when the contact came from an overlap.
void ContactImpulse(RIGIDBODY2D& a, RIGIDBODY2D& b, VEC2 n, float t, float mu, float e, VEC2 pa, VEC2 pb) {
  const float tc = t > 0.0f ? t : 0.0f;
  const VEC2 ra = pa - (a.position + a.velocity * tc);
  const VEC2 rb = pb - (b.position + b.velocity * tc);
  const VEC2 vr = (a.velocity + Cross(a.angularSpeed, ra)) - (b.velocity + Cross(b.angularSpeed, rb));
  const float vn = Dot(vr, n);
  if (vn > 0.0f) return;  // separating

  const float ima = InvMass(a), imb = InvMass(b), iia = InvInertia(a), iib = InvInertia(b);
  const float ran = Cross(ra, n), rbn = Cross(rb, n);
  const float k = ima + imb + ran * ran * iia + rbn * rbn * iib;
  if (!(k > 0.0f)) return;
  const float j = vn / k;
  VEC2 impulse = n * (-(1.0f + e) * j);

  const VEC2 vt = vr - n * vn;
  const float tangentSpeed = FastLengthFromSquared(Dot(vt, vt));
  VEC2 tangent{0, 0};
  if (tangentSpeed > 0.0f) {
    tangent = vt * (1.0f / tangentSpeed);
    impulse = impulse + tangent * (j * mu);
  }

  a.velocity = a.velocity + impulse * ima;
  a.angularSpeed += Cross(ra, impulse) * iia;
  b.velocity = b.velocity - impulse * imb;
  b.angularSpeed -= Cross(rb, impulse) * iib;

  // Static friction: slow sliding in a resting overlap is stopped by a second, frictionless
  // impulse against the sliding direction.
  if (t < 0.0f && mu > 0.0f && tangentSpeed > 0.0f && tangentSpeed / -t < mu) {
    ContactImpulse(a, b, -tangent, 0.0f, 0.0f, g_contactParams2D.restingBounce, pa, pb);
  }
}

}  // namespace

void FindOwnAxes(const RIGIDBODY2D& a, ContactShape2D& sa) {
  if (sa.axisCount >= 0) return;
  int count = 0;
  for (int i = 0; i < sa.corners; ++i) {
    VEC2 axis;
    if (!EdgeAxis(a.localVertices, sa.corners, i, axis)) continue;
    const Interval extent = Project(a.localVertices, sa.corners, axis);
    sa.axes[count] = axis;
    sa.lo[count] = extent.lo;
    sa.hi[count] = extent.hi;
    ++count;
  }
  sa.axisCount = count;
  if (count == 4) {
    for (int k = 0; k < 4; ++k) {
      sa.quad[0][k] = sa.axes[k].x;
      sa.quad[1][k] = sa.axes[k].y;
      sa.quad[2][k] = sa.lo[k];
      sa.quad[3][k] = sa.hi[k];
    }
  }
}

void FindOwnLengths(ContactShape2D& sa) {
  if (sa.lengthsKnown) return;
  for (int k = 0; k < sa.axisCount; ++k) {
    const float squared = Dot(sa.axes[k], sa.axes[k]);
    sa.inverseLength[k] = FastInvSqrt(squared);
    sa.length[k] = squared == 0.0f ? 0.0f : sa.inverseLength[k] * squared;  // FastLengthFromSquared
    if (sa.axisCount == 4) {
      sa.quad[4][k] = sa.length[k];
      sa.quad[5][k] = sa.inverseLength[k];
    }
  }
  sa.lengthsKnown = true;
}

int PickAxis(ContactShape2D& sa, const VEC2* axes, const float* values, int axisCount, int ownAxes, bool anyImpact,
             float& t) {
  int best = -1;
  t = 0.0f;
  if (!anyImpact) FindOwnLengths(sa);
  // b's edges come in pairs of equal length often enough (a box not turned against a) that the
  // last length is kept for the next edge of the same squared length.
  float lastSquared = -1.0f, lastLength = 0.0f;
  auto length = [&](int i) {
    if (i < ownAxes) return sa.length[i];
    const float squared = Dot(axes[i], axes[i]);
    if (std::bit_cast<uint32_t>(squared) != std::bit_cast<uint32_t>(lastSquared)) {
      lastSquared = squared;
      lastLength = FastLengthFromSquared(squared);
    }
    return lastLength;
  };
  for (int i = 0; i < axisCount; ++i) {
    float value = values[i];
    if (!anyImpact) value /= length(i);
    if (anyImpact && !(value > 0.0f)) continue;
    if (best < 0 || value > t) {
      best = i;
      t = value;
    }
  }
  return best;
}

// The box of the corners about the origin for the body's present turn. Which of two equal
// zeros bounds it cannot show in its uses (sums and comparisons), so four corners take it as
// lanes.
static void SetCornerBox(const RIGIDBODY2D& b, ContactShape2D& shape) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const int n = shape.corners;
  const float* m = b.orientationMatrix;
  float minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
  bool finite = true;
#if defined(__SSE2__)
  if (n == 4) {
    const Quad world = TurnQuad(LoadQuad(b.localVertices), m[0], m[2], m[1], m[3]);
    const __m128 wx = world.x, wy = world.y;
    // Finite lanes are those whose difference with themselves is zero.
    const __m128 bad = _mm_cmpneq_ps(_mm_add_ps(_mm_sub_ps(wx, wx), _mm_sub_ps(wy, wy)), _mm_setzero_ps());
    finite = _mm_movemask_ps(bad) == 0;
    __m128 lo = _mm_unpacklo_ps(wx, wy), hi = lo;  // x0 y0 x1 y1
    const __m128 upper = _mm_unpackhi_ps(wx, wy);  // x2 y2 x3 y3
    lo = _mm_min_ps(lo, upper);
    hi = _mm_max_ps(hi, upper);
    lo = _mm_min_ps(lo, _mm_movehl_ps(lo, lo));
    hi = _mm_max_ps(hi, _mm_movehl_ps(hi, hi));
    minX = _mm_cvtss_f32(lo);
    minY = _mm_cvtss_f32(_mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 1, 1, 1)));
    maxX = _mm_cvtss_f32(hi);
    maxY = _mm_cvtss_f32(_mm_shuffle_ps(hi, hi, _MM_SHUFFLE(1, 1, 1, 1)));
  } else
#endif
  {
    for (int i = 0; i < n; ++i) {
      const VEC2 w = ToWorld(b, b.localVertices[i]);
      finite = finite && std::isfinite(w.x) && std::isfinite(w.y);
      minX = w.x < minX ? w.x : minX;
      minY = w.y < minY ? w.y : minY;
      maxX = w.x > maxX ? w.x : maxX;
      maxY = w.y > maxY ? w.y : maxY;
    }
  }
  if (!finite) minX = minY = -kInf, maxX = maxY = kInf;  // such a body is never apart by its box
  shape.minX = minX;
  shape.minY = minY;
  shape.maxX = maxX;
  shape.maxY = maxY;
}

ContactShape2D ShapeOf(const RIGIDBODY2D& b) {
  ContactShape2D shape;
  SetShape(b, shape);
  return shape;
}

// Whether two outlines of n corners are the same to the bit (a box in two compares).
static bool SameOutline(const VEC2* a, const VEC2* b, int n) {
#if defined(__SSE2__)
  if (n == 4) {
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2));
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2));
    return _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(a0, b0), _mm_cmpeq_epi32(a1, b1))) == 0xFFFF;
  }
#endif
  return std::memcmp(a, b, size_t(n) * sizeof(VEC2)) == 0;
}

void SetShape(const RIGIDBODY2D& b, ContactShape2D& shape) {
  const int n = CornerCount(b);
  if (n != shape.outlineCount || !SameOutline(shape.outline, b.localVertices, n)) {
    shape.outlineCount = n;
    std::memcpy(shape.outline, b.localVertices, size_t(n) * sizeof(VEC2));
    shape.corners = n;
    shape.hasEdge = false;
    shape.axisCount = -1;
    shape.lengthsKnown = false;
    float squared = 0.0f;
    for (int i = 0; i < n; ++i) {
      const VEC2 p = b.localVertices[i];
      squared = Dot(p, p) > squared ? Dot(p, p) : squared;
      const VEC2 e = b.localVertices[NextCorner(i, n)] - p;
      shape.hasEdge = shape.hasEdge || Dot(e, e) > kMinEdgeLengthSquared2D;
    }
    shape.reach = std::sqrt(squared);
  }
  SetCornerBox(b, shape);
}

bool FindContact(const RIGIDBODY2D& a, ContactShape2D& sa, const RIGIDBODY2D& b,
                 const ContactShape2D& sb, float dt, Contact2D& out) {
  return MayTouch(a, sa, b, sb, dt) && SearchContact(a, sa, b, sb, dt, out);
}

bool SearchContact(const RIGIDBODY2D& a, ContactShape2D& sa, const RIGIDBODY2D& b,
                   const ContactShape2D& sb, float dt, Contact2D& out) {
  if (kHasQuadContact2D && sa.corners == 4 && sb.corners == 4) {
    const int found = SearchQuadContact(a, sa, b, dt, out);
    if (found >= 0) return found == 1;
  }
  return SearchGeneralContact(a, sa, b, sb, dt, out);
}

bool SearchGeneralContact(const RIGIDBODY2D& a, ContactShape2D& sa, const RIGIDBODY2D& b,
                          const ContactShape2D& sb, float dt, Contact2D& out) {
  const int na = sa.corners;
  const int nb = sb.corners;

  // Everything in a's frame: a at the origin, b placed relative to it. The swept test runs on
  // the velocity of a relative to b, the rate at which the gap minA - maxB changes.
  const VEC2* A = a.localVertices;
  VEC2 B[kMaxCorners2D];
  const VEC2 relPos = ToLocal(a, b.position - a.position);
  const VEC2 relVel = ToLocal(a, a.velocity - b.velocity);
  for (int i = 0; i < nb; ++i) B[i] = ToLocal(a, ToWorld(b, b.localVertices[i])) + relPos;
  const Corners cornersA(A, na), cornersB(B, nb);

  // The candidate axes in order: a's edges, b's edges, the relative velocity's normal. Each is
  // tested as soon as it is known, so a pair that an early axis separates for the whole step
  // costs no more axes.
  VEC2 axes[kMaxAxes];
  float values[kMaxAxes];
  int axisCount = 0;
  bool anyImpact = false;
  // False when the axis keeps the bodies apart for the whole step.
  auto test = [&](VEC2 axis, Interval pa) {
    const Interval pb = cornersB.Project(axis);
    const float d0 = pa.lo - pb.hi;
    const float d1 = pb.lo - pa.hi;
    float value;
    if (d0 <= 0.0f && d1 <= 0.0f) {
      value = d0 > d1 ? d0 : d1;  // the smaller penetration
    } else {
      const float v = Dot(relVel, axis);
      if (std::fabs(v) < kMinClosingSpeed2D) return false;  // apart and not closing on this axis
      float t0 = -d0 / v;
      float t1 = d1 / v;
      if (t0 > t1) std::swap(t0, t1);
      value = t0 > 0.0f ? t0 : t1;
      if (!(value >= 0.0f && value <= dt)) return false;
      anyImpact = anyImpact || value > 0.0f;
    }
    axes[axisCount] = axis;
    values[axisCount] = value;
    ++axisCount;
    return true;
  };
  FindOwnAxes(a, sa);
  for (int k = 0; k < sa.axisCount; ++k) {
    if (!test(sa.axes[k], Interval{sa.lo[k], sa.hi[k]})) return false;
  }
  const int ownAxes = axisCount;
  for (int i = 0; i < nb; ++i) {
    VEC2 axis;
    if (EdgeAxis(B, nb, i, axis) && !test(axis, cornersA.Project(axis))) return false;
  }
  if (Dot(relVel, relVel) > kSweptAxisSpeedSquared2D) {
    const VEC2 axis{-relVel.y, relVel.x};
    if (!test(axis, cornersA.Project(axis))) return false;
  }
  if (axisCount == 0) {
    std::fputs("Error\n", stdout);
    std::fflush(stdout);
    return false;
  }

  // The axis of the latest impact, or else the one of least penetration.
  float t = 0.0f;
  const int best = PickAxis(sa, axes, values, axisCount, ownAxes, anyImpact, t);
  VEC2 normal = axes[best] * FastInvSqrt(Dot(axes[best], axes[best]));
  if (Dot(normal, relPos) < 0.0f) normal = -normal;  // from a towards b

  // Support features at the moment of contact: b moves against a by -relVel until then.
  const float tc = t > 0.0f ? t : 0.0f;
  const VEC2 shift = relVel * -tc;
  for (int i = 0; i < nb; ++i) B[i] = B[i] + shift;
  const VEC2 tangent{-normal.y, normal.x};
  VEC2 fa[2], fb[2];
  float atA[2], atB[2];
  const int nfa = SupportFeature(A, na, normal, tangent, fa, atA);
  const int nfb = SupportFeature(B, nb, -normal, tangent, fb, atB);
  out.pairCount = ContactPairs(fa, atA, nfa, fb, atB, nfb, out.pairs);

  FinishInWorld(a, normal, t, tc, out);
  return true;
}

void ResolveContact(RIGIDBODY2D& a, RIGIDBODY2D& b, const Contact2D& contact) {
  const float t = contact.t;
  const int pairCount = contact.pairCount;
  ContactPair2D pairs[2] = {contact.pairs[0], contact.pairs[1]};
  const VEC2 n = contact.n;
  const ContactParams2D params = g_contactParams2D;
  if (t < 0.0f) {
    // Interpenetration: move the bodies apart by inverse-mass shares. Rigid bodies move once,
    // by the mean of the pairs, so a face contact of two pairs loses the same share of its
    // overlap per step as a single-corner contact.
    const float ima = InvMass(a), imb = InvMass(b);
    const float shareA = ima / (ima + imb);
    const float shareB = imb / (ima + imb);
    VEC2 overlap{0, 0};
    for (int i = 0; i < pairCount; ++i) overlap = overlap + (pairs[i].pb - pairs[i].pa);
    overlap = overlap * (params.separation / static_cast<float>(pairCount));
    const VEC2 moveA = overlap * shareA;
    const VEC2 moveB = overlap * -shareB;
    a.position = a.position + moveA;
    b.position = b.position + moveB;
    for (int i = 0; i < pairCount; ++i) {
      pairs[i].pa = pairs[i].pa + moveA;
      pairs[i].pb = pairs[i].pb + moveB;
    }
  }
  // One impulse at the centre of the contact: two pairs resolved one after the other would
  // leave a flat landing spinning (the first pair's impulse turns the body before the second
  // sees it), so a face contact acts at the middle of its clipped span, as the rigid box does.
  ContactPair2D centre = pairs[0];
  if (pairCount == 2) {
    centre.pa = (pairs[0].pa + pairs[1].pa) * 0.5f;
    centre.pb = (pairs[0].pb + pairs[1].pb) * 0.5f;
  }
  ContactImpulse(a, b, -n, t, params.friction, params.bounce, centre.pa, centre.pb);
}

bool Collide(RIGIDBODY2D& a, RIGIDBODY2D& b, float dt) {
  Contact2D contact;
  ContactShape2D sa = ShapeOf(a);
  if (!FindContact(a, sa, b, ShapeOf(b), dt, contact)) return false;
  ResolveContact(a, b, contact);
  return true;
}

}  // namespace zarn::physics
