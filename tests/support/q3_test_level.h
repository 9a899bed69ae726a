// A small hand-made Quake III level, built in memory in the file's own axes (z up), so tests
// know every number of it. Shared by the unit tests, the Win32 driver and the fuzz seeds; plain
// C++ with the public records only.
//
// The room (file axes):
//   floor brush  (-256,-256,-16) .. (256,256,0), solid
//   wall brush   (128,-256,0) .. (144,256,256), solid
//   water brush  (-100,-100,0) .. (-50,-50,50), not solid
// Node 0 splits at x = 128: front leaf 1 (x >= 128, cluster 1), back leaf 0 (cluster 0).
// Faces: 0 floor part of leaf 0, 1 floor part of leaf 1, 2 wall face (in both leaves),
// 3 a 3 x 5 patch (leaf 0), 4 a mesh in no leaf. Cluster 0 sees clusters 0 and 1; cluster 1
// sees only itself. Three entity origins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ZarnMathLIB/level.h"

namespace q3test {

// The file's 17 lumps, in the order of the header's table.
enum LumpNumber : int {
  kEntityLump,
  kTextureLump,
  kPlaneLump,
  kNodeLump,
  kLeafLump,
  kLeafFaceLump,
  kLeafBrushLump,
  kModelLump,
  kBrushLump,
  kBrushSideLump,
  kVertexLump,
  kMeshVertexLump,
  kEffectLump,
  kFaceLump,
  kLightmapLump,
  kLightVolumeLump,
  kVisibilityLump,
  kLumpTableSize
};
inline constexpr size_t kLightmapRecordSize = 128 * 128 * 3;  // one 128 x 128 RGB lightmap

// The header: a 4-byte identifier, a 4-byte version, then the lump table.
struct LumpEntry {
  int32_t offset;
  int32_t length;
};
inline constexpr size_t kLumpTableOffset = 8;
inline constexpr size_t kHeaderBytes = kLumpTableOffset + kLumpTableSize * sizeof(LumpEntry);

// A lump's entry in a file's header; zeros when the file is too short to hold it.
inline LumpEntry ReadLumpEntry(const std::vector<uint8_t>& file, int lump) {
  LumpEntry e{0, 0};
  const size_t at = kLumpTableOffset + static_cast<size_t>(lump) * sizeof(LumpEntry);
  if (lump >= 0 && lump < kLumpTableSize && at + sizeof(e) <= file.size()) std::memcpy(&e, file.data() + at, sizeof(e));
  return e;
}

inline void WriteLumpEntry(std::vector<uint8_t>& file, int lump, LumpEntry e) {
  const size_t at = kLumpTableOffset + static_cast<size_t>(lump) * sizeof(LumpEntry);
  if (lump >= 0 && lump < kLumpTableSize && at + sizeof(e) <= file.size()) std::memcpy(file.data() + at, &e, sizeof(e));
}

struct TextureRecord {
  char name[64];
  int32_t surfaceFlags;
  int32_t contents;
};

struct BrushRecord {
  int32_t firstSide, sideCount, texture;
};

struct SideRecord {
  int32_t plane, texture;
};

struct BspFile {
  std::string entities;
  std::vector<TextureRecord> textures;
  std::vector<Q3BSP_PLANE> planes;
  std::vector<Q3BSP_NODE> nodes;
  std::vector<Q3BSP_LEAF> leaves;
  std::vector<int32_t> leafFaces;
  std::vector<int32_t> leafBrushes;
  std::vector<BrushRecord> brushes;
  std::vector<SideRecord> sides;
  std::vector<Q3BSP_VERTEX> vertices;
  std::vector<Q3BSP_FACE> faces;
  int32_t lightmapCount = 0;
  bool hasVisibility = true;
  int32_t clusterCount = 0;
  int32_t bytesPerCluster = 0;
  std::vector<uint8_t> visibility;

  // Header and the 17 lumps, laid out in lump order after the header.
  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out(kHeaderBytes, 0);
    std::memcpy(out.data(), "IBSP", 4);
    const int32_t version = 46;
    std::memcpy(out.data() + 4, &version, 4);
    auto lump = [&out](int index, const void* data, size_t size) {
      WriteLumpEntry(out, index, {static_cast<int32_t>(out.size()), static_cast<int32_t>(size)});
      const auto* p = static_cast<const uint8_t*>(data);
      out.insert(out.end(), p, p + size);
      while (out.size() % 4) out.push_back(0);
    };
    std::string text = entities;
    text.push_back('\0');
    lump(kEntityLump, text.data(), text.size());
    lump(kTextureLump, textures.data(), textures.size() * sizeof(TextureRecord));
    lump(kPlaneLump, planes.data(), planes.size() * sizeof(Q3BSP_PLANE));
    lump(kNodeLump, nodes.data(), nodes.size() * sizeof(Q3BSP_NODE));
    lump(kLeafLump, leaves.data(), leaves.size() * sizeof(Q3BSP_LEAF));
    lump(kLeafFaceLump, leafFaces.data(), leafFaces.size() * sizeof(int32_t));
    lump(kLeafBrushLump, leafBrushes.data(), leafBrushes.size() * sizeof(int32_t));
    lump(kModelLump, nullptr, 0);
    lump(kBrushLump, brushes.data(), brushes.size() * sizeof(BrushRecord));
    lump(kBrushSideLump, sides.data(), sides.size() * sizeof(SideRecord));
    lump(kVertexLump, vertices.data(), vertices.size() * sizeof(Q3BSP_VERTEX));
    lump(kMeshVertexLump, nullptr, 0);
    lump(kEffectLump, nullptr, 0);
    lump(kFaceLump, faces.data(), faces.size() * sizeof(Q3BSP_FACE));
    std::vector<uint8_t> lightmaps(static_cast<size_t>(lightmapCount) * kLightmapRecordSize, 0);
    lump(kLightmapLump, lightmaps.data(), lightmaps.size());
    lump(kLightVolumeLump, nullptr, 0);
    if (hasVisibility) {
      std::vector<uint8_t> vis(2 * sizeof(int32_t));
      std::memcpy(vis.data(), &clusterCount, sizeof(int32_t));
      std::memcpy(vis.data() + sizeof(int32_t), &bytesPerCluster, sizeof(int32_t));
      vis.insert(vis.end(), visibility.begin(), visibility.end());
      lump(kVisibilityLump, vis.data(), vis.size());
    } else {
      lump(kVisibilityLump, nullptr, 0);
    }
    return out;
  }

  // An axis-aligned solid box as a brush with six sides (planes appended).
  int32_t AddBoxBrush(const float mins[3], const float maxs[3], int32_t texture) {
    const int32_t first = static_cast<int32_t>(sides.size());
    for (int axis = 0; axis < 3; ++axis) {
      Q3BSP_PLANE up{{0, 0, 0}, maxs[axis]};
      up.normal[axis] = 1.0f;
      Q3BSP_PLANE down{{0, 0, 0}, -mins[axis]};
      down.normal[axis] = -1.0f;
      for (const Q3BSP_PLANE& p : {up, down}) {
        sides.push_back({static_cast<int32_t>(planes.size()), texture});
        planes.push_back(p);
      }
    }
    brushes.push_back({first, 6, texture});
    return static_cast<int32_t>(brushes.size()) - 1;
  }

  int32_t AddVertex(float x, float y, float z, float u = 0, float v = 0) {
    Q3BSP_VERTEX vert{};
    vert.position[0] = x;
    vert.position[1] = y;
    vert.position[2] = z;
    vert.texture[0] = u;
    vert.texture[1] = v;
    vert.lightmap[0] = u * 0.5f;
    vert.lightmap[1] = v * 0.5f;
    vert.normal[2] = 1.0f;
    vert.colour[0] = 255;
    vert.colour[3] = 255;
    vertices.push_back(vert);
    return static_cast<int32_t>(vertices.size()) - 1;
  }

  // A quad as two triangles (0,1,2) (0,2,3): a polygon face of six vertices.
  int32_t AddQuadFace(const float c[4][3]) {
    Q3BSP_FACE f{};
    f.type = 1;
    f.firstVertex = static_cast<int32_t>(vertices.size());
    f.vertexCount = 6;
    f.lightmap = -1;
    for (int i : {0, 1, 2, 0, 2, 3}) AddVertex(c[i][0], c[i][1], c[i][2]);
    faces.push_back(f);
    return static_cast<int32_t>(faces.size()) - 1;
  }
};

inline Q3BSP_LEAF MakeLeaf(int32_t cluster, const int32_t mins[3], const int32_t maxs[3], int32_t firstFace,
                           int32_t faceCount, int32_t firstBrush, int32_t brushCount) {
  Q3BSP_LEAF l{};
  l.cluster = cluster;
  for (int i = 0; i < 3; ++i) {
    l.minimum[i] = mins[i];
    l.maximum[i] = maxs[i];
  }
  l.firstLeafFace = firstFace;
  l.leafFaceCount = faceCount;
  l.firstLeafBrush = firstBrush;
  l.leafBrushCount = brushCount;
  return l;
}

inline const char* SampleEntities() {
  return "{\n\"classname\" \"worldspawn\"\n}\n"
         "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"64 -128 24\"\n}\n"
         "{\n\"classname\" \"light\"\n\"origin\" \"12.75 0 100\"\n}\n"
         "{\n\"origin\" \"-32 16 8\"\n}\n";
}

inline BspFile SampleRoom() {
  BspFile f;
  f.entities = SampleEntities();
  TextureRecord solid{};
  std::strcpy(solid.name, "textures/base/floor");
  solid.contents = 1;
  TextureRecord water{};
  std::strcpy(water.name, "textures/liquids/water");
  water.contents = 32;
  f.textures = {solid, water};

  f.planes.push_back({{1, 0, 0}, 128});  // the node's split
  const float floorMin[3] = {-256, -256, -16}, floorMax[3] = {256, 256, 0};
  const float wallMin[3] = {128, -256, 0}, wallMax[3] = {144, 256, 256};
  const float waterMin[3] = {-100, -100, 0}, waterMax[3] = {-50, -50, 50};
  f.AddBoxBrush(floorMin, floorMax, 0);
  f.AddBoxBrush(wallMin, wallMax, 0);
  f.AddBoxBrush(waterMin, waterMax, 1);

  const float floor0[4][3] = {{-256, -256, 0}, {128, -256, 0}, {128, 256, 0}, {-256, 256, 0}};
  const float floor1[4][3] = {{128, -256, 0}, {256, -256, 0}, {256, 256, 0}, {128, 256, 0}};
  const float wall[4][3] = {{128, -256, 0}, {128, 256, 0}, {128, 256, 256}, {128, -256, 256}};
  f.AddQuadFace(floor0);
  f.AddQuadFace(floor1);
  f.AddQuadFace(wall);

  Q3BSP_FACE patch{};
  patch.type = 2;
  patch.texture = 0;
  patch.lightmap = 3;
  patch.firstVertex = static_cast<int32_t>(f.vertices.size());
  patch.vertexCount = 15;
  patch.patchSize[0] = 3;
  patch.patchSize[1] = 5;
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 3; ++col) {
      f.AddVertex(-200.0f + 8.0f * col, -200.0f + 8.0f * row, 40.0f + row, static_cast<float>(col),
                  static_cast<float>(row));
    }
  }
  f.faces.push_back(patch);

  Q3BSP_FACE mesh{};
  mesh.type = 3;
  mesh.firstVertex = 0;
  mesh.vertexCount = 3;
  f.faces.push_back(mesh);

  Q3BSP_NODE root{};
  root.plane = 0;
  root.children[0] = -2;
  root.children[1] = -1;
  const int32_t worldMin[3] = {-256, -256, -16}, worldMax[3] = {256, 256, 256};
  for (int i = 0; i < 3; ++i) {
    root.minimum[i] = worldMin[i];
    root.maximum[i] = worldMax[i];
  }
  f.nodes = {root};
  const int32_t leaf0Max[3] = {128, 256, 256}, leaf1Min[3] = {128, -256, -16};
  f.leafFaces = {0, 2, 3, 1, 2};
  f.leafBrushes = {0, 2, 0, 1};
  f.leaves = {MakeLeaf(0, worldMin, leaf0Max, 0, 3, 0, 2), MakeLeaf(1, leaf1Min, worldMax, 3, 2, 2, 2)};

  f.clusterCount = 2;
  f.bytesPerCluster = 1;
  f.visibility = {0x03, 0x02};
  f.lightmapCount = 2;
  return f;
}

}  // namespace q3test
