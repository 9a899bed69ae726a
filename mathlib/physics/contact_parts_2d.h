// The parts of the 2D contact search that its four-corner form shares with the general one.
#pragma once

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

// Contact pairs between a's support feature fa and b's fb (both in the same frame).
int ContactPairs(const VEC2 fa[2], int na, const VEC2 fb[2], int nb, VEC2 tangent, ContactPair2D out[2]);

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
