#include "collision/bsp_helpers.h"

#include "core/tolerances.h"
#include "collision/triangle.h"

namespace zarn {

int ClassifyPointToPolygonPlane(const POLYGON& plane, VECTOR p) noexcept {
  const VECTOR c0 = PositionOf(plane.v[0]);
  const VECTOR n = FastNormalize(Cross(PositionOf(plane.v[1]) - c0, PositionOf(plane.v[2]) - c0));
  const float dp = Dot(n, p);
  const float d0 = Dot(n, c0);
  // Tested as "below" and "above" so that non-numbers from a zero-area polygon land on the plane.
  if (dp < d0) return kBspBehind;
  if (dp > d0) return kBspInFront;
  return kBspOn;
}

int ClassifyPolygonToPolygonPlane(const POLYGON& splitter, const POLYGON& polygon) noexcept {
  int front = 0, back = 0;
  for (const ZARN_VERTEX2& v : polygon.v) {
    const int side = ClassifyPointToPolygonPlane(splitter, PositionOf(v));
    if (side == kBspInFront) ++front;
    if (side == kBspBehind) ++back;
  }
  if (front > 0 && back > 0) return kBspSpanning;
  if (front > 0) return kBspInFront;
  if (back > 0) return kBspBehind;
  return kBspOn;
}

bool PolygonTouchesPlaneOf(const POLYGON& a, const POLYGON& b) noexcept {
  for (const ZARN_VERTEX2& v : b.v) {
    if (ClassifyPointToPolygonPlane(a, PositionOf(v)) == kBspOn) return true;
  }
  return false;
}

bool PolygonsAreConvexSet(std::span<const POLYGON> polygons) noexcept {
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    for (std::size_t j = 0; j < polygons.size(); ++j) {
      if (i != j && !PolygonTouchesPlaneOf(polygons[i], polygons[j])) return false;
    }
  }
  return true;
}

bool TrianglePlanesMeet(const VECTOR t1[3], const VECTOR t2[3]) noexcept {
  const VECTOR c = Cross(TriangleNormal(t1[0], t1[1], t1[2]), TriangleNormal(t2[0], t2[1], t2[2]));
  return Dot(c, c) > kParallelPlanesTolerance;
}

}  // namespace zarn
