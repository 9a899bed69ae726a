// Exact distances to a brush, for the one case the traces cannot answer from the pushed-out
// sides alone: a sphere whose centre lies beyond a brush's edge or corner, where every side
// pushed out by the radius still has the centre behind it, yet the brush is farther than the
// radius.
#pragma once

#include <cstdint>

#include "core/vec.h"
#include "level/q3_level.h"

namespace zarn::q3 {

// Brushes with more sides than this are not measured (the search grows with the cube of the
// side count); their traces keep treating such a start as inside.
inline constexpr int32_t kMaxMeasuredSides = 16;

// Distance from p to the solid bounded by the given side planes (0 inside it), and the unit
// direction from the solid's nearest point to p. False when the brush has too many sides or no
// nearest point is found (a degenerate brush).
bool DistanceToBrush(const Q3BSP_PLANE* planes, int32_t sideCount, VECTOR p, float& distance, VECTOR& away);

// The first fraction of the sphere's movement start..end at which it comes within radius plus
// the plane epsilon of the brush, found by advancing by the exact distance (a stop short of the
// contact is always safe). Returns false when the movement stays clear or moves away, or when
// the brush cannot be measured.
bool FirstContactWithBrush(const Q3BSP_PLANE* planes, int32_t sideCount, VECTOR start, VECTOR end, float radius,
                           float& fraction, VECTOR& normal);

}  // namespace zarn::q3
