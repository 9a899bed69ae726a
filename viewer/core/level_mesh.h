// The level as the renderer draws it: one vertex array and, per face, a range of triangle
// indices into it. Polygon and mesh faces are triangulated through the level's mesh-vertex
// lump; patch faces are tessellated with the library's MakeBezierPatch; billboard faces have no
// triangles. Texture coordinates are given back the file's orientation (GetQ3BSP_INFO negates v).
#pragma once

#include <cstdint>
#include <vector>

#include "ZarnMathLIB.h"
#include "bsp_extras.h"
#include "library_api.h"

namespace viewer {

struct LevelVertex {
  float position[3];
  float texture[2];
  float lightmap[2];
  float lightmapLayer;  // -1: no lightmap, the vertex colour lights the face
  uint8_t colour[4];
};
static_assert(sizeof(LevelVertex) == 36, "LevelVertex is the renderer's 36-byte vertex");

struct FaceRange {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  int32_t texture = -1;  // index into the level's textures, -1 when the face names none
};

struct LevelMesh {
  std::vector<LevelVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<FaceRange> faces;  // one per face of the level, in face order
  int patchFaces = 0;            // patch faces that were tessellated
};

// The subdivision level MakeBezierPatch is asked for: each 3 x 3 patch becomes 4 x 4 cells.
constexpr int kPatchLevel = 1;

// Builds the mesh. Indices outside the level's arrays are skipped face by face.
LevelMesh BuildLevelMesh(const ZarnApi& api, const std::vector<Q3BSP_VERTEX>& vertices,
                         const std::vector<Q3BSP_FACE>& faces, const BspExtras& extras);

}  // namespace viewer
