// Point and sphere tests that need no movement: they find the point's leaf and test only what
// that leaf (or the visible leaves, for faces) holds.
#include "level/q3_point_tests.h"

#include <algorithm>

#include "core/export.h"
#include "core/vec.h"
#include "level/q3_geometry.h"
#include "level/q3_visibility.h"

namespace zarn::q3 {
namespace {

// Type 1 faces are the only ones SphereTouchesFaces tests.
inline constexpr int32_t kPolygonFace = 1;

// Gives a signed distance that is positive in front of the plane; callers check the plane index
// first.
float SideDistance(const Level& level, int32_t plane, VECTOR p) {
  const Q3BSP_PLANE& pl = level.planes[static_cast<size_t>(plane)];
  return pl.normal[0] * p.x + pl.normal[1] * p.y + pl.normal[2] * p.z - pl.distance;
}

bool IsValidPlane(const Level& level, int32_t plane) {
  return plane >= 0 && static_cast<size_t>(plane) < level.planes.size();
}

// Calls test(brush) for each brush of p's leaf whose side range fits, until one answers true.
template <class Test>
bool AnyBrushOfLeaf(const Level& level, VECTOR p, Test test) {
  // A negative leaf index means the point lies in no leaf, so no brush is tested.
  const int32_t leafIndex = FindLeaf(level, p);
  if (leafIndex < 0) return false;
  const Q3BSP_LEAF& leaf = level.leaves[static_cast<size_t>(leafIndex)];
  // A leaf whose brush range does not fit its list is treated as holding no brushes.
  if (!RangeFits(leaf.firstLeafBrush, leaf.leafBrushCount, level.leafBrushes.size())) return false;
  for (int32_t i = 0; i < leaf.leafBrushCount; ++i) {
    const int32_t b = level.leafBrushes[static_cast<size_t>(leaf.firstLeafBrush + i)];
    if (b < 0 || static_cast<size_t>(b) >= level.brushes.size()) continue;
    const Brush& brush = level.brushes[static_cast<size_t>(b)];
    if (!RangeFits(brush.firstSide, brush.sideCount, level.brushSides.size())) continue;
    if (test(brush)) return true;
  }
  return false;
}


}  // namespace

// Returning true from the lambda stops AnyBrushOfLeaf. The `ended` flag tells a stop caused by a
// bad plane apart from a real hit. For example, if p is behind side 0 and side 1 names a missing
// plane, the answer is true.
bool PointInsideBrush(const Level& level, VECTOR p) {
  // A bad plane index ends the whole test, not just its brush.
  bool ended = false;
  bool endAnswer = false;
  const bool found = AnyBrushOfLeaf(level, p, [&](const Brush& brush) {
    bool behindAll = true;
    for (int32_t s = 0; s < brush.sideCount; ++s) {
      const int32_t plane = level.brushSides[static_cast<size_t>(brush.firstSide + s)].plane;
      if (!IsValidPlane(level, plane)) {
        ended = true;
        endAnswer = behindAll;
        return true;
      }
      // The test is strictly less than zero, so a point lying exactly on a side, or a NaN
      // distance, is not behind that side.
      if (!(SideDistance(level, plane, p) < 0.0f)) behindAll = false;
    }
    return behindAll;
  });
  return ended ? endAnswer : found;
}

// For a brush with no sides the loop never runs, so the lambda answers true.
bool PointNearBrush(const Level& level, VECTOR p, float radius) {
  return AnyBrushOfLeaf(level, p, [&](const Brush& brush) {
    for (int32_t s = brush.sideCount - 1; s >= 0; --s) {
      const int32_t plane = level.brushSides[static_cast<size_t>(brush.firstSide + s)].plane;
      // The negated comparison makes a NaN distance fail the side, and a bad plane rejects the
      // whole brush.
      if (!IsValidPlane(level, plane) || !(SideDistance(level, plane, p) <= radius)) return false;
    }
    return true;
  });
}

// The face marks are cleared first, so within this call MarkFace lets each face through only once.
// That shared state is why the level is not const.
bool SphereTouchesFaces(Level& level, VECTOR c, float r) {
  ClearFaceMarks(level);
  // This is the sphere's bounding box, compared against each face's vertex bounds before any
  // triangle test.
  const float lo[3] = {c.x - r, c.y - r, c.z - r};
  const float hi[3] = {c.x + r, c.y + r, c.z + r};
  // Visibility is judged from the centre's cluster. Leaves are walked from the last to the first,
  // and the first touching triangle ends the search.
  const int32_t cluster = CameraCluster(level, c);
  for (size_t li = level.leaves.size(); li-- > 0;) {
    const Q3BSP_LEAF& leaf = level.leaves[li];
    if (!IsLeafVisible(level, leaf, cluster)) continue;
    // The leaf's six values as stored after the axis conversion (a negated axis keeps its
    // corners the other way round), compared as they are.
    const auto leafMin = [&leaf](int a) { return static_cast<float>(leaf.minimum[a]); };
    const auto leafMax = [&leaf](int a) { return static_cast<float>(leaf.maximum[a]); };
    // A leaf is skipped only when the centre is past its maximum on all three axes, or below its
    // minimum on all three. A centre outside on one axis is still tested.
    if (c.x > leafMax(0) && c.y > leafMax(1) && c.z > leafMax(2)) continue;
    if (c.x < leafMin(0) && c.y < leafMin(1) && c.z < leafMin(2)) continue;
    if (!RangeFits(leaf.firstLeafFace, leaf.leafFaceCount, level.leafFaces.size())) continue;
    for (int32_t i = leaf.leafFaceCount - 1; i >= 0; --i) {
      const int32_t f = level.leafFaces[static_cast<size_t>(leaf.firstLeafFace + i)];
      if (!IsValidFace(level, f)) continue;
      const Q3BSP_FACE& face = level.faces[static_cast<size_t>(f)];
      // The face is marked only after its type check, so a non-polygon face never uses up a mark.
      if (face.type != kPolygonFace || !MarkFace(level, f)) continue;
      if (!RangeFits(face.firstVertex, face.vertexCount, level.vertices.size())) continue;
      const Q3BSP_VERTEX* v = level.vertices.data() + face.firstVertex;
      float fmin[3] = {v[0].position[0], v[0].position[1], v[0].position[2]};
      float fmax[3] = {fmin[0], fmin[1], fmin[2]};
      for (int32_t k = 1; k < face.vertexCount; ++k) {
        for (int a = 0; a < 3; ++a) {
          fmin[a] = std::min(fmin[a], v[k].position[a]);
          fmax[a] = std::max(fmax[a], v[k].position[a]);
        }
      }
      bool overlaps = face.vertexCount > 0;
      for (int a = 0; a < 3 && overlaps; ++a) overlaps = fmin[a] <= hi[a] && fmax[a] >= lo[a];
      if (!overlaps) continue;
      // Only whole triangles of the face's own vertices: a trailing pair would borrow the next
      // face's vertices.
      for (int32_t k = 0; k + 2 < face.vertexCount; k += 3) {
        const VECTOR corners[3] = {
            {v[k].position[0], v[k].position[1], v[k].position[2]},
            {v[k + 1].position[0], v[k + 1].position[1], v[k + 1].position[2]},
            {v[k + 2].position[0], v[k + 2].position[1], v[k + 2].position[2]}};
        // Each triangle goes to SpherePolygonTest as three corners with the sphere's radius.
        if (SpherePolygonTest(corners, c, 3, r)) return true;
      }
    }
  }
  return false;
}

}  // namespace zarn::q3

using zarn::q3::TheLevelContext;

// Returns 1 when the sphere touches a visible polygon face of the shared level, otherwise 0.
ZARN_EXPORT int32_t ZARN_CALL GetQ3BSP_Collision(const VECTOR* centre, float radius) {
  return zarn::q3::SphereTouchesFaces(TheLevelContext().level, *centre, radius) ? 1 : 0;
}

// The third argument is not read; the test checks a point against the brushes of its own leaf.
ZARN_EXPORT uint8_t ZARN_CALL GetQ3BSP_Collision3(const VECTOR* point, float radius, const void*) {
  return zarn::q3::PointNearBrush(TheLevelContext().level, *point, radius) ? 1 : 0;
}

// Returns 1 when the point is inside some brush of its leaf, as PointInsideBrush decides.
ZARN_EXPORT uint8_t ZARN_CALL GetQ3BSP_SimpleCollision(const VECTOR* point) {
  return zarn::q3::PointInsideBrush(TheLevelContext().level, *point) ? 1 : 0;
}
