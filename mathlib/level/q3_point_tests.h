// Stationary tests against the level: a point inside a brush, a point within a radius of the
// inside of a brush, and a sphere against the level's polygon faces.
#pragma once

#include "level/q3_level.h"

namespace zarn::q3 {

// Is p behind every side of some brush of its leaf? Brushes are taken in leaf order, whatever
// their contents. A side naming a plane outside the plane array ends the test: the answer is
// then whether p was behind all of that brush's earlier sides.
bool PointInsideBrush(const Level& level, VECTOR p);

// Is p within `radius` of the inside of some brush of its leaf (distance to every side at most
// radius, sides from the last to the first)? A brush without sides contains every point; a
// brush with a side outside the side or plane arrays contains none.
bool PointNearBrush(const Level& level, VECTOR p, float radius);

// Does the sphere touch a polygon face (type 1) of a leaf visible from the centre's cluster?
// Each face is tested once, as the triangles (0, 1, 2), (3, 4, 5), ... of its own vertices.
bool SphereTouchesFaces(Level& level, VECTOR centre, float radius);

}  // namespace zarn::q3
