// Ellipsoid collide-and-slide exports: thin adapters from the caller's arrays to the slide.
#include "slide/ellipsoid_slide.h"
#include "collision/triangle_source.h"
#include "core/export.h"

namespace {

using zarn::slide::SlideScratch;

// The final position; the start itself when the radii cannot form ellipsoid space or the work
// lists cannot be had.
template <class Source>
VECTOR Slide(const COLLISION_STATE& state, VECTOR velocity, const Source& triangles) noexcept {
  if (!zarn::slide::UsableRadii(state.radii)) return state.position;
  try {
    SlideScratch& scratch = zarn::slide::ThreadScratch();
    zarn::slide::ScalePolygons(triangles, state.radii, state.position, velocity,
                               &scratch.polygons);
    return zarn::slide::CollideAndSlide(scratch.polygons, state.position, velocity, state.radii,
                                        true, scratch);
  } catch (...) {
    return state.position;
  }
}

template <class Source>
int Touches(VECTOR position, VECTOR radii, VECTOR velocity, const Source& triangles) noexcept {
  if (!zarn::slide::UsableRadii(radii)) return 0;
  try {
    SlideScratch& scratch = zarn::slide::ThreadScratch();
    zarn::slide::ScalePolygons(triangles, radii, position, velocity, &scratch.polygons);
    return zarn::slide::MoveTouches(scratch.polygons, position, velocity, radii, scratch) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

template <class Source>
void SlideInto(VECTOR* out, COLLISION_STATE* state, VECTOR* velocity, const Source& triangles) {
  const VECTOR result = Slide(*state, *velocity, triangles);
  *out = result;
  state->hitPolygonPoint = result;
}

}  // namespace

ZARN_EXPORT void ZARN_CALL CollisionEllipsoidVERTEX2(VECTOR* out, COLLISION_STATE* state,
                                                     VECTOR* velocity, ZARN_VERTEX2* vertices,
                                                     int vertexCount) {
  SlideInto(out, state, velocity, zarn::Vertex2Triangles(vertices, vertexCount));
}

ZARN_EXPORT void ZARN_CALL CollisionEllipsoidVERTEX(VECTOR* out, COLLISION_STATE* state,
                                                    VECTOR* velocity, ZARN_VERTEX* vertices,
                                                    int vertexCount) {
  SlideInto(out, state, velocity, zarn::Vertex1Triangles(vertices, vertexCount));
}

ZARN_EXPORT void ZARN_CALL CollisionEllipsoidPOLYGON(VECTOR* out, COLLISION_STATE* state,
                                                     VECTOR* velocity, POLYGON* polygons,
                                                     int polygonCount) {
  SlideInto(out, state, velocity, zarn::PolygonTriangles(polygons, polygonCount));
}

ZARN_EXPORT int ZARN_CALL CollisionEllipsoidVERTEX2stop(VECTOR* position, VECTOR* radii,
                                                        VECTOR* velocity, ZARN_VERTEX2* vertices,
                                                        int vertexCount) {
  return Touches(*position, *radii, *velocity, zarn::Vertex2Triangles(vertices, vertexCount));
}

ZARN_EXPORT int ZARN_CALL CollisionEllipsoidVERTEXstop(VECTOR* position, VECTOR* radii,
                                                       VECTOR* velocity, ZARN_VERTEX* vertices,
                                                       int vertexCount) {
  return Touches(*position, *radii, *velocity, zarn::Vertex1Triangles(vertices, vertexCount));
}

ZARN_EXPORT int ZARN_CALL CollisionEllipsoidPOLYGONstop(VECTOR* position, VECTOR* radii,
                                                        VECTOR* velocity, POLYGON* polygons,
                                                        int polygonCount) {
  return Touches(*position, *radii, *velocity, zarn::PolygonTriangles(polygons, polygonCount));
}

ZARN_EXPORT int ZARN_CALL EllipsoidTriCollision(int32_t, int32_t, int32_t) { return 0; }
