// Level family through the real DLL: a small room written to a temporary file, loaded, walked
// for visible faces with a stdcall callback passed by reference, traced and slid through.
#include "check.h"

#include <cstdio>
#include <vector>

#include "ZarnMathLIB/level.h"
#include "../support/q3_test_level.h"

namespace {

std::vector<int32_t> g_faces;
void __stdcall RecordFace(int32_t face) { g_faces.push_back(face); }

bool WriteTempLevel(char* path, size_t size) {
  char dir[MAX_PATH];
  if (!GetTempPathA(MAX_PATH, dir)) return false;
  std::snprintf(path, size, "%szarn_wine_level_%lu.bsp", dir, static_cast<unsigned long>(GetCurrentProcessId()));
  const std::vector<uint8_t> bytes = q3test::SampleRoom().Build();
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  return ok;
}

}  // namespace

ZARN_WINE_FAMILY(level) {
  using InfoFn = uint8_t(__stdcall*)(const char*, Q3BSP_VERTEX*, Q3BSP_FACE*, Q3BSP_LEAF*, int32_t*, Q3BSP_NODE*,
                                     Q3BSP_PLANE*, uint8_t*, int32_t, int32_t, int32_t*, int32_t*, int32_t*, VECTOR*);
  auto info = c.Bind<InfoFn>("GetQ3BSP_INFO");
  auto freeLevel = c.Bind<int32_t(__stdcall*)()>("GetQ3BSP_Free");
  auto faces2 = c.Bind<int32_t(__stdcall*)(const VECTOR*, const FRUSTUM*, int32_t*, int32_t*)>("GetQ3BSP_Faces2");
  auto process2 =
      c.Bind<int32_t(__stdcall*)(const VECTOR*, const FRUSTUM*, ZarnQ3FaceProc*, const void*)>("GetQ3BSP_Process2");
  auto line = c.Bind<int32_t(__stdcall*)(const VECTOR*, const VECTOR*, Q3BSP_TRACE*)>("GetQ3BSP_CollisionLine");
  auto slide = c.Bind<int32_t(__stdcall*)(const VECTOR*, const VECTOR*, float, Q3BSP_TRACE*, const void*)>(
      "GetQ3BSP_CollisionSphereSlide");
  auto entities = c.Bind<int32_t(__stdcall*)(const char*, int32_t*, VECTOR*)>("GetQ3BSP_EntitiesPOS");
  if (!info || !freeLevel || !faces2 || !process2 || !line || !slide || !entities) return;

  char path[MAX_PATH + 64];
  c.Expect(WriteTempLevel(path, sizeof(path)), "write the room");
  const q3test::BspFile room = q3test::SampleRoom();
  std::vector<Q3BSP_VERTEX> vertices(room.vertices.size());
  std::vector<Q3BSP_FACE> faces(room.faces.size());
  std::vector<Q3BSP_LEAF> leaves(room.leaves.size());
  std::vector<int32_t> leafFaces(room.leafFaces.size()), patchNumbers(room.faces.size());
  std::vector<Q3BSP_NODE> nodes(room.nodes.size());
  std::vector<Q3BSP_PLANE> planes(room.planes.size());
  std::vector<uint8_t> vis(room.visibility.size());
  VECTOR origins[8];
  int32_t patchCount = 0, entityCount = 0;
  c.Expect(info(path, vertices.data(), faces.data(), leaves.data(), leafFaces.data(), nodes.data(), planes.data(),
                vis.data(), 1, 8, &patchCount, patchNumbers.data(), &entityCount, origins) == 1,
           "GetQ3BSP_INFO loads");
  c.Expect(patchCount == 1 && entityCount == 3, "patch and entity counts");
  c.Near(origins[0].y, 24, 0, "entity origin (x, z, -y)");
  c.Near(vertices[1].position[2], 256, 0, "vertex (x, z, -y)");

  const VECTOR camera{0, 50, 0};
  FRUSTUM all;
  for (PLANE& p : all.planes) p = {0, 0, 0, 1};
  int32_t list[8] = {}, count = 0;
  faces2(&camera, &all, list, &count);
  c.Expect(count == 4 && list[0] == 2 && list[3] == 0, "GetQ3BSP_Faces2 order");
  g_faces.clear();
  ZarnQ3FaceProc proc = &RecordFace;
  process2(&camera, &all, &proc, nullptr);
  c.Expect(g_faces.size() == 4 && g_faces[1] == 1, "GetQ3BSP_Process2 callback by reference");

  const VECTOR above{0, 100, 0}, below{0, -100, 0};
  Q3BSP_TRACE t{};
  c.Expect(line(&above, &below, &t) == 1, "ray meets the floor");
  c.Near(t.end.y, 0.03125, 1e-4, "ray stops one epsilon short");
  const VECTOR move{200, 0, 100};
  c.Expect(slide(&camera, &move, 16, &t, nullptr) == 1, "slide moves");
  c.Near(t.finalPosition.x, 128 - 16 - 0.03125, 0.01, "slide stops at the wall");
  c.Near(t.finalPosition.z, 100, 1e-3, "slide keeps the movement along the wall");

  int32_t n = 0;
  VECTOR pos[4];
  c.Expect(entities(path, &n, pos) == 3, "GetQ3BSP_EntitiesPOS");
  c.Near(pos[0].x, -64, 0, "entity origin (-x, z, -y)");
  c.Expect(freeLevel() == 1, "GetQ3BSP_Free");
  DeleteFileA(path);
}
