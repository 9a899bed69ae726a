// Swept traces of a point or a sphere through the level's solid brushes, and the movements built
// on them: collide-and-slide and the two-corner box test.
#pragma once

#include <cstdint>

#include "level/q3_level.h"

namespace zarn::q3 {

inline constexpr float kPlaneEpsilon = 0.03125f;
inline constexpr float kSlideBackOff = 0.001f;
inline constexpr int kMaxSlideTraces = 3;

// Traces from start to end with the given offset (0 for a ray, the radius for a sphere) into
// the working trace: fraction, end position and the two flags are set afresh; the hit normal
// only changes when a brush stops the trace.
void Trace(const Level& level, Q3BSP_TRACE& working, VECTOR start, VECTOR end, float offset);

// Clips the whole movement start..end against one brush (its side range must fit the level),
// lowering the working fraction when the brush is entered earlier. A start behind every
// pushed-out side counts as inside unless it is less than the epsilon deep (then a move deeper
// stops at once) or, for a sphere, its centre is beyond an edge or corner and the brush measured
// exactly is no nearer than the radius (then it stops where it would touch). Exposed so that tests can
// check the tree walk against every brush of a level.
void ClipToBrush(const Level& level, const Brush& brush, Q3BSP_TRACE& working, VECTOR start,
                 VECTOR end, float offset);

// Collide-and-slide of a sphere: at most three traces, each followed by a move to just short of
// the stop and a slide of the remaining target along the hit plane; when the third trace was
// stopped, its slide is traced as well and ends just short of what it meets. Writes the final
// target to trace.finalPosition; returns whether it differs from start.
bool SlideSphere(const Level& level, Q3BSP_TRACE& working, VECTOR start, VECTOR movement,
                 float radius, Q3BSP_TRACE& trace);

// Contact of the box spanned by two opposite corners with the brushes (corner points inside a
// brush, then rays from corner a to b and to each of the eight corners).
bool BoxContact(const Level& level, Q3BSP_TRACE& working, VECTOR a, VECTOR b, Q3BSP_TRACE& trace);

}  // namespace zarn::q3
