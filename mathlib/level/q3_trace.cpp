// The trace walk: the segment descends the BSP tree into every child that it reaches (widened by
// the offset and a small epsilon) and is clipped against the solid brushes of each leaf.
#include "level/q3_trace.h"

#include <algorithm>
#include <cmath>

#include "core/export.h"
#include "core/fast_math.h"
#include "core/vec.h"
#include "level/q3_brush_distance.h"
#include "level/q3_point_tests.h"

namespace zarn::q3 {
namespace {

VECTOR NormalOf(const Q3BSP_PLANE& p) { return {p.normal[0], p.normal[1], p.normal[2]}; }

// This trace's number in the level's brush marks, or null marks for a level without them.
uint32_t* StartMarking(const Level& level, uint32_t& mark) {
  if (level.brushTraceMarks.size() != level.brushes.size() || level.brushes.empty()) return nullptr;
  if (++level.traceMark == 0) {
    // After 2^32 traces the numbers start again from a clean slate.
    std::fill(level.brushTraceMarks.begin(), level.brushTraceMarks.end(), 0u);
    level.traceMark = 1;
  }
  mark = level.traceMark;
  return level.brushTraceMarks.data();
}

struct TraceWalk {
  const Level& level;
  Q3BSP_TRACE& working;
  VECTOR start;
  VECTOR end;
  float offset;
  uint32_t* marks;  // null: clip every listed brush
  uint32_t mark;

  // Each brush is clipped against the whole movement, so a second clip in the same trace can
  // change nothing: a brush already clipped is passed over.
  void CheckLeaf(int32_t leafIndex) {
    if (leafIndex < 0 || static_cast<size_t>(leafIndex) >= level.leaves.size()) return;
    const Q3BSP_LEAF& leaf = level.leaves[static_cast<size_t>(leafIndex)];
    if (!RangeFits(leaf.firstLeafBrush, leaf.leafBrushCount, level.leafBrushes.size())) return;
    // Held in locals: the clip between two entries would make the compiler read them afresh.
    const int32_t* list = level.leafBrushes.data() + leaf.firstLeafBrush;
    const int32_t* listEnd = list + leaf.leafBrushCount;
    const size_t brushCount = level.brushes.size();
    const uint8_t* blocks = level.brushBlocksTraces.data();
    uint32_t* const marksOf = marks;
    const uint32_t thisTrace = mark;
    for (; list != listEnd; ++list) {
      const int32_t b = *list;
      if (b < 0 || static_cast<size_t>(b) >= brushCount || !blocks[b]) continue;
      if (marksOf) {
        if (marksOf[b] == thisTrace) continue;
        marksOf[b] = thisTrace;
      }
      ClipToBrush(level, level.brushes[static_cast<size_t>(b)], working, start, end, offset);
    }
  }

  void CheckNode(int32_t n, float f0, float f1, VECTOR p, VECTOR q) {
    for (;;) {
      if (working.fraction <= f0) return;
      if (n < 0) {
        CheckLeaf(-(n + 1));
        return;
      }
      if (static_cast<size_t>(n) >= level.nodes.size()) return;
      const Q3BSP_NODE& node = level.nodes[static_cast<size_t>(n)];
      if (node.plane < 0 || static_cast<size_t>(node.plane) >= level.planes.size()) return;
      const Q3BSP_PLANE& plane = level.planes[static_cast<size_t>(node.plane)];
      const VECTOR normal = NormalOf(plane);
      const float ds = Dot(normal, p) - plane.distance;
      const float de = Dot(normal, q) - plane.distance;
      // A side is skipped only when the segment stays clear of it by the offset plus the
      // epsilon, the same band the split below widens by. Without the epsilon, a sphere ending
      // exactly at touching distance never meets the brush behind the plane, and its next
      // trace starts "inside" that brush and falls through it.
      const float band = offset + kPlaneEpsilon;
      if (ds >= band && de >= band) {
        n = node.children[0];
        continue;
      }
      if (ds < -band && de < -band) {
        n = node.children[1];
        continue;
      }
      int first = 0;  // front
      float g1 = 1.0f, g2 = 0.0f;
      if (ds < de) {
        first = 1;
        const float k = 1.0f / (ds - de);
        g1 = (ds - offset - kPlaneEpsilon) * k;
        g2 = (ds + offset + kPlaneEpsilon) * k;
      } else if (ds > de) {
        const float k = 1.0f / (ds - de);
        g1 = (ds + offset + kPlaneEpsilon) * k;
        g2 = (ds - offset - kPlaneEpsilon) * k;
      }
      g1 = std::clamp(g1, 0.0f, 1.0f);
      g2 = std::clamp(g2, 0.0f, 1.0f);
      CheckNode(node.children[first], f0, f0 + g1 * (f1 - f0), p, p + g1 * (q - p));
      const float f2 = f0 + g2 * (f1 - f0);
      p = p + g2 * (q - p);
      f0 = f2;
      n = node.children[1 - first];
    }
  }
};

bool SameVector(VECTOR a, VECTOR b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A start behind every pushed-out side of the brush. It counts as outside, and the movement is
// stopped, in two cases; returns false when it is inside.
// - Less than the epsilon behind some sides (the brush's skin, where a stop the epsilon short of
//   a side can leave it by rounding) and moving deeper through one: stopped at once.
// - A sphere whose centre is outside the brush, beyond an edge or corner, where the pushed-out
//   sides reach farther than the radius: measured exactly, it is stopped where it would touch
//   (at once from within the epsilon); only a start that overlaps the brush is inside.
// `leave` is where the movement leaves the brush through a side it moves out of.
[[gnu::noinline]] bool ClipFromBehindEverySide(const Q3BSP_PLANE* planes, int32_t sideCount, Q3BSP_TRACE& working,
                             VECTOR start, VECTOR end, float offset, float leave) {
  float skinEnter = -INFINITY;
  VECTOR skinNormal{0.0f, 0.0f, 0.0f};
  float nearest = -INFINITY;  // the largest ds: how far the start is from leaving the brush
  for (int32_t s = 0; s < sideCount; ++s) {
    const VECTOR normal = NormalOf(planes[s]);
    const float ds = Dot(normal, start) - planes[s].distance - offset;
    const float de = Dot(normal, end) - planes[s].distance - offset;
    nearest = std::max(nearest, ds);
    if (ds > -kPlaneEpsilon && de < ds) {
      const float t = (ds - kPlaneEpsilon) / (ds - de);
      if (t > skinEnter) {
        skinEnter = t;
        skinNormal = normal;
      }
    }
  }
  if (skinEnter > -INFINITY && skinEnter < leave) {
    if (skinEnter < working.fraction) {
      working.fraction = 0.0f;
      working.normal = skinNormal;
    }
    return true;
  }
  float distance = 0.0f;
  VECTOR away{};
  if (offset <= 0.0f || nearest + offset <= 0.0f || !DistanceToBrush(planes, sideCount, start, distance, away) ||
      distance <= offset - kPlaneEpsilon) {
    return false;
  }
  float contact = 1.0f;
  VECTOR normal{};
  if (FirstContactWithBrush(planes, sideCount, start, end, offset, contact, normal)) {
    if (contact < working.fraction) {
      working.fraction = contact;
      working.normal = normal;
    }
    return true;
  }
  return distance > offset;
}

}  // namespace

void ClipToBrush(const Level& level, const Brush& brush, Q3BSP_TRACE& working, VECTOR start,
                 VECTOR end, float offset) {
  // No entry yet is -infinity, not -1: a start within the epsilon of a side that moves in by
  // less than the epsilon enters at t <= -1, and still enters (at fraction 0).
  float enter = -INFINITY;
  float leave = 1.0f;
  bool startsOut = false;
  bool endsOut = false;
  VECTOR enterNormal{0.0f, 0.0f, 0.0f};
  const Q3BSP_PLANE* planes = level.sidePlanes.data() + brush.firstSide;
  for (int32_t s = 0; s < brush.sideCount; ++s) {
    const Q3BSP_PLANE& plane = planes[s];
    const VECTOR normal = NormalOf(plane);
    const float ds = Dot(normal, start) - plane.distance - offset;
    const float de = Dot(normal, end) - plane.distance - offset;
    if (ds > 0.0f) startsOut = true;
    if (de > 0.0f) endsOut = true;
    if (ds > 0.0f && de > 0.0f) return;
    if (ds <= 0.0f && de <= 0.0f) continue;
    if (ds > de) {
      const float t = (ds - kPlaneEpsilon) / (ds - de);
      if (t > enter) {
        enter = t;
        enterNormal = normal;
      }
    } else {
      const float t = (ds + kPlaneEpsilon) / (ds - de);
      if (t < leave) leave = t;
    }
  }
  if (!startsOut) {
    if (ClipFromBehindEverySide(planes, brush.sideCount, working, start, end, offset, leave)) return;
    working.startsOut = 0;
    if (!endsOut) working.allSolid = 1;
    return;
  }
  if (enter > -INFINITY && enter < leave && enter < working.fraction) {
    working.fraction = std::max(enter, 0.0f);
    working.normal = enterNormal;
  }
}

void Trace(const Level& level, Q3BSP_TRACE& working, VECTOR start, VECTOR end, float offset) {
  working.fraction = 1.0f;
  working.startsOut = 1;
  working.allSolid = 0;
  uint32_t mark = 0;
  uint32_t* marks = StartMarking(level, mark);
  TraceWalk walk{level, working, start, end, offset, marks, mark};
  walk.CheckNode(0, 0.0f, 1.0f, start, end);
  working.end = working.fraction == 1.0f ? end : start + working.fraction * (end - start);
}

bool SlideSphere(const Level& level, Q3BSP_TRACE& working, VECTOR start, VECTOR movement,
                 float radius, Q3BSP_TRACE& trace) {
  VECTOR current = start;
  VECTOR target = start + movement;
  // Moves current towards target just short of where the working trace stopped.
  const auto advance = [&current, &working](VECTOR to) {
    const VECTOR d = to - current;
    const VECTOR h = working.end - current;
    const float moved = std::max(FastLengthFromSquared(Dot(h, h)) - kSlideBackOff, 0.0f);
    return current + (moved / FastLengthFromSquared(Dot(d, d))) * d;
  };
  int traces = 0;
  bool stopped = false;
  for (; traces < kMaxSlideTraces && !SameVector(current, target); ++traces) {
    Trace(level, working, current, target, radius);
    trace = working;
    stopped = working.fraction < 1.0f;
    current = advance(target);
    target = target - Dot(target - current, trace.normal) * trace.normal;
  }
  // The last slide moved the target along the plane the last trace met without tracing it; in
  // a corner that can cross a plane met before. The move is traced, and when something stops
  // it the slide ends just short of that. (Without a stop the slide is a back-off step along
  // an earlier plane, too short to matter.)
  if (traces == kMaxSlideTraces && stopped && !SameVector(current, target)) {
    Trace(level, working, current, target, radius);
    if (working.fraction < 1.0f) {
      trace = working;
      target = advance(target);
    }
  }
  trace.finalPosition = target;
  return !SameVector(target, start);
}

bool BoxContact(const Level& level, Q3BSP_TRACE& working, VECTOR a, VECTOR b, Q3BSP_TRACE& trace) {
  auto inside = [&trace](void) {
    trace.fraction = 0.5f;
    trace.normal = VECTOR{0.0f, 0.0f, 0.0f};
    return true;
  };
  auto ray = [&](VECTOR to) {
    Trace(level, working, a, to, 0.0f);
    trace = working;
    return trace.fraction < 1.0f;
  };
  if (PointInsideBrush(level, a) || PointInsideBrush(level, b)) return inside();
  if (ray(b)) return true;
  const VECTOR corners[8] = {{b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}, {a.x, a.y, a.z},
                             {b.x, b.y, a.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}};
  for (const VECTOR& c : corners) {
    if (PointInsideBrush(level, c)) return inside();
  }
  for (const VECTOR& c : corners) {
    if (ray(c)) return true;
  }
  return false;
}

}  // namespace zarn::q3

using zarn::q3::TheLevelContext;

ZARN_EXPORT int32_t ZARN_CALL GetQ3BSP_CollisionLine(const VECTOR* start, const VECTOR* end,
                                                     Q3BSP_TRACE* trace) {
  zarn::q3::LevelContext& c = TheLevelContext();
  zarn::q3::Trace(c.level, c.workingTrace, *start, *end, 0.0f);
  *trace = c.workingTrace;
  return c.workingTrace.fraction < 1.0f ? 1 : 0;
}

ZARN_EXPORT int32_t ZARN_CALL GetQ3BSP_CollisionSphere(const VECTOR* start, const VECTOR* end,
                                                       float radius, Q3BSP_TRACE* trace) {
  zarn::q3::LevelContext& c = TheLevelContext();
  zarn::q3::Trace(c.level, c.workingTrace, *start, *end, radius);
  *trace = c.workingTrace;
  return c.workingTrace.fraction < 1.0f ? 1 : 0;
}

ZARN_EXPORT int32_t ZARN_CALL GetQ3BSP_CollisionSphereSlide(const VECTOR* start, const VECTOR* movement,
                                                            float radius, Q3BSP_TRACE* trace,
                                                            const void*) {
  zarn::q3::LevelContext& c = TheLevelContext();
  return zarn::q3::SlideSphere(c.level, c.workingTrace, *start, *movement, radius, *trace) ? 1 : 0;
}

ZARN_EXPORT int32_t ZARN_CALL GetQ3BSP_CollisionBox(const VECTOR* cornerA, const VECTOR* cornerB,
                                                    Q3BSP_TRACE* trace) {
  zarn::q3::LevelContext& c = TheLevelContext();
  return zarn::q3::BoxContact(c.level, c.workingTrace, *cornerA, *cornerB, *trace) ? 1 : 0;
}

// Kept for the engine's older scripts; the slide above replaced it.
ZARN_EXPORT int32_t ZARN_CALL GetQ3BSP_CollisionSliding(const void*, const void*, const void*,
                                                        const void*) {
  return -1;
}
