// Slide family through the DLL: a sphere sliding diagonally along a wall keeps the full
// tangential part of its move; the "stop" test answers for a move that reaches the wall.
#include "check.h"

#include "ZarnMathLIB/slide.h"

namespace {

ZARN_VERTEX2 V(float x, float y, float z) { return {x, y, z, 0, 0, 0, 0, 0, 0, 0}; }

}  // namespace

ZARN_WINE_FAMILY(slide) {
  // The wall x = 10 facing -x, towards the sphere: the library's normal is (t2 - t1) x (t1 - t0),
  // so the corners run y-first. A wall wound the other way is a back face and is passed through.
  ZARN_VERTEX2 wall[6] = {V(10, -50, -50), V(10, 50, -50), V(10, 50, 50),
                          V(10, -50, -50), V(10, 50, 50),  V(10, -50, 50)};

  auto slide = c.Bind<void(__stdcall*)(VECTOR*, COLLISION_STATE*, VECTOR*, ZARN_VERTEX2*, int)>(
      "CollisionEllipsoidVERTEX2");
  if (slide) {
    COLLISION_STATE s{};
    s.radii = {1, 1, 1};
    VECTOR velocity{15, 0, 5}, out{};
    slide(&out, &s, &velocity, wall, 6);
    c.Near(out.x, 9.0, 2e-3, "CollisionEllipsoidVERTEX2 stops at the wall");
    c.Near(out.z, 8.0, 2e-3, "CollisionEllipsoidVERTEX2 slides the full tangential part");
    c.Near(s.hitPolygonPoint.z, out.z, 0, "CollisionEllipsoidVERTEX2 hitPolygonPoint");
  }

  auto stop = c.Bind<int(__stdcall*)(VECTOR*, VECTOR*, VECTOR*, ZARN_VERTEX2*, int)>(
      "CollisionEllipsoidVERTEX2stop");
  if (stop) {
    VECTOR position{0, 0, 0}, radii{1, 1, 1}, reaching{15, 0, 0}, short_{5, 0, 0};
    c.Expect(stop(&position, &radii, &reaching, wall, 6) == 1, "CollisionEllipsoidVERTEX2stop hit");
    c.Expect(stop(&position, &radii, &short_, wall, 6) == 0, "CollisionEllipsoidVERTEX2stop miss");
  }

  auto placeholder = c.Bind<int(__stdcall*)(int32_t, int32_t, int32_t)>("EllipsoidTriCollision");
  if (placeholder) c.Expect((placeholder(1, 2, 3) & 0xFF) == 0, "EllipsoidTriCollision");
}
