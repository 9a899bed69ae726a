// The contact search for a pair of four-corner outlines, four lanes at a time, where the
// processor has them (SSE2): the general search's contacts to the bit, at a fraction of its work.
#pragma once

#include "physics/contact_2d.h"

namespace zarn::physics {

#if defined(__SSE2__)
inline constexpr bool kHasQuadContact2D = true;
// For a pair with four corners each that MayTouch: 1 with the contact in out, 0 for none, -1
// when the general search must answer (a flat outline, or a projection that meets a zero or a
// NaN). May find a's own axes into sa, as the general search does.
int SearchQuadContact(const RIGIDBODY2D& a, ContactShape2D& sa, const RIGIDBODY2D& b, float dt, Contact2D& out);
#else
inline constexpr bool kHasQuadContact2D = false;
inline int SearchQuadContact(const RIGIDBODY2D&, ContactShape2D&, const RIGIDBODY2D&, float, Contact2D&) {
  return -1;
}
#endif

}  // namespace zarn::physics
