// The parts of the 2D contact search that its four-corner form shares with the general one.
#pragma once

#include <cmath>

#include "physics/contact_2d.h"

namespace zarn::physics {

// The search for any pair that MayTouch, outline by outline.
bool SearchGeneralContact(const RIGIDBODY2D& a, ContactShape2D& sa, const RIGIDBODY2D& b,
                          const ContactShape2D& sb, float dt, Contact2D& out);

// The axes of a's own outline and a's extent along them, once per step.
void FindOwnAxes(const RIGIDBODY2D& a, ContactShape2D& sa);

// The lengths of a's own axes (and their inverses), once per outline.
void FindOwnLengths(ContactShape2D& sa);

// The axis of the latest impact, or else the one of least penetration (values over the axis
// lengths), among axes that passed every test; the first ownAxes are a's own. Its value in t.
int PickAxis(ContactShape2D& sa, const VEC2* axes, const float* values, int axisCount, int ownAxes, bool anyImpact,
             float& t);

// The point of edge e0-e1 at tangent coordinate s, kept within the edge; s0 and s1 are the
// ends' tangent coordinates.
[[gnu::always_inline]] inline VEC2 PointOnEdge(VEC2 e0, VEC2 e1, float s0, float s1, float s) {
  if (s1 == s0) return e0;
  float u = (s - s0) / (s1 - s0);
  u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
  return e0 + (e1 - e0) * u;
}

// Contact pairs between a's support feature fa and b's fb (both in the same frame, each of one
// corner or an edge of two ordered along the tangent), given their corners' tangent coordinates
// sa and sb.
[[gnu::always_inline]] inline int ContactPairs(const VEC2 fa[2], const float sa[2], int na, const VEC2 fb[2],
                                               const float sb[2], int nb, ContactPair2D out[2]) {
  if (na == 1 && nb == 1) {
    out[0] = {fa[0], fb[0]};
    return 1;
  }
  if (na == 1) {
    out[0] = {fa[0], PointOnEdge(fb[0], fb[1], sb[0], sb[1], sa[0])};
    return 1;
  }
  if (nb == 1) {
    out[0] = {PointOnEdge(fa[0], fa[1], sa[0], sa[1], sb[0]), fb[0]};
    return 1;
  }
  // Edge against edge: clip both to the part they share along the tangent.
  const float lo = std::fmax(sa[0], sb[0]);
  const float hi = std::fmin(sa[1], sb[1]);
  if (hi - lo <= kMinEdgeOverlap2D) {  // touching at one point, or (swept) not yet side by side
    const float s = 0.5f * (lo + hi);
    out[0] = {PointOnEdge(fa[0], fa[1], sa[0], sa[1], s), PointOnEdge(fb[0], fb[1], sb[0], sb[1], s)};
    return 1;
  }
  out[0] = {PointOnEdge(fa[0], fa[1], sa[0], sa[1], lo), PointOnEdge(fb[0], fb[1], sb[0], sb[1], lo)};
  out[1] = {PointOnEdge(fa[0], fa[1], sa[0], sa[1], hi), PointOnEdge(fb[0], fb[1], sb[0], sb[1], hi)};
  return 2;
}

// A contact found in a's frame (pairs, normal) taken back to world space, where a stands at its
// position after tc; t is the contact's value.
inline void FinishInWorld(const RIGIDBODY2D& a, VEC2 normal, float t, float tc, Contact2D& out) {
  const VEC2 origin = a.position + a.velocity * tc;
  for (int i = 0; i < out.pairCount; ++i) {
    out.pairs[i].pa = origin + ToWorld(a, out.pairs[i].pa);
    out.pairs[i].pb = origin + ToWorld(a, out.pairs[i].pb);
  }
  out.n = ToWorld(a, normal);
  out.t = t;
}

}  // namespace zarn::physics
