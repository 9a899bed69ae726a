// Every query of a loaded Quake III level, run for its reads rather than its answers: the
// damaged-files test and the level fuzz target both put a level through all of them, so that a
// bad reference left in by the loader shows up as a read outside the arrays (the sanitizers
// run both). Header-only: the fuzz build has no test support library.
#pragma once

#include <span>

#include "ZarnMathLIB.h"
#include "level/q3_level.h"
#include "level/q3_point_tests.h"
#include "level/q3_trace.h"
#include "level/q3_visibility.h"

namespace zarn::test {

// The visible-face walks and point tests from each point as a camera (a frustum that culls
// nothing), then the traces, the slide and the box contact along every pair of points.
inline void RunEveryLevelQuery(zarn::q3::Level& level, std::span<const VECTOR> points) {
  FRUSTUM all{};
  for (PLANE& p : all.planes) p = {0, 0, 0, 1};
  const zarn::q3::FaceSink ignore{[](void*, int32_t) {}, nullptr};
  Q3BSP_TRACE working{}, out{};
  for (const VECTOR& a : points) {
    zarn::q3::VisibleFaces(level, a, all, ignore);
    zarn::q3::FrontToBackFaces(level, a, all, ignore);
    zarn::q3::PointInsideBrush(level, a);
    zarn::q3::PointNearBrush(level, a, 8);
    zarn::q3::SphereTouchesFaces(level, a, 20);
    for (const VECTOR& b : points) {
      zarn::q3::Trace(level, working, a, b, 0);
      zarn::q3::Trace(level, working, a, b, 16);
      zarn::q3::SlideSphere(level, working, a, {b.x - a.x, b.y - a.y, b.z - a.z}, 16, out);
      zarn::q3::BoxContact(level, working, a, b, out);
    }
  }
}

}  // namespace zarn::test
