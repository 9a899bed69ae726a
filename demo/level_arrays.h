// The caller-owned arrays that GetQ3BSP_INFO fills, sized from the file's lump table the way the
// engine sizes them before a load. Shared by the walkthrough and the level viewer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ZarnMathLIB.h"

namespace walkthrough {

inline std::vector<uint8_t> ReadHeader(const std::string& path, size_t bytes) {
  std::vector<uint8_t> h(bytes, 0);
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(h.data()), static_cast<std::streamsize>(bytes));
  return h;
}

inline int32_t Int32At(const std::vector<uint8_t>& h, size_t offset) {
  int32_t v;
  std::memcpy(&v, h.data() + offset, 4);
  return v;
}

// A file's header as its record: the first sizeof(Header) bytes, zeros where the file is shorter.
template <class Header>
Header ReadHeaderRecord(const std::string& path) {
  Header h{};
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(&h), sizeof(h));
  return h;
}

// The headers the engine reads itself to size its arrays before a load.
struct LevelHeader {
  char identifier[4];
  int32_t version;
  struct {
    int32_t offset, length;
  } lumps[17];
};
static_assert(sizeof(LevelHeader) == 144);
enum LevelLump {
  kEntityLump = 0,
  kPlaneLump = 2,
  kNodeLump = 3,
  kLeafLump = 4,
  kLeafFaceLump = 5,
  kVertexLump = 10,
  kFaceLump = 13,
  kVisibilityLump = 16,
};

struct Md2Header {
  int32_t identifier, version, skinWidth, skinHeight, frameSize;
  int32_t skinCount, vertexCount, texCoordCount, triangleCount, glCommandCount, frameCount;
  int32_t skinOffset, texCoordOffset, triangleOffset, frameOffset, glCommandOffset, endOffset;
};
static_assert(sizeof(Md2Header) == 68);

struct LevelArrays {
  std::vector<Q3BSP_VERTEX> vertices;
  std::vector<Q3BSP_FACE> faces;
  std::vector<Q3BSP_LEAF> leaves;
  std::vector<int32_t> leafFaces;
  std::vector<Q3BSP_NODE> nodes;
  std::vector<Q3BSP_PLANE> planes;
  std::vector<uint8_t> visibility;
  std::vector<int32_t> patchNumbers;
  std::vector<VECTOR> entities;
  int32_t patchCount = 0;
  int32_t entityCount = 0;

  // Sized from the file's lump table; a file that cannot be read gives empty arrays. The entity
  // positions take `entityCount` records, the count GetQ3BSP_EntitiesPOS gives; without it, room
  // for as many origin lines as the entity text can hold (each takes at least 7 bytes: "origin"
  // and the line break).
  explicit LevelArrays(const std::string& path, int32_t entityCount = -1) {
    const LevelHeader h = ReadHeaderRecord<LevelHeader>(path);
    auto length = [&h](int lump) { return static_cast<size_t>(std::max(h.lumps[lump].length, 0)); };
    vertices.resize(length(kVertexLump) / sizeof(Q3BSP_VERTEX));
    faces.resize(length(kFaceLump) / sizeof(Q3BSP_FACE));
    leaves.resize(length(kLeafLump) / sizeof(Q3BSP_LEAF));
    leafFaces.resize(length(kLeafFaceLump) / sizeof(int32_t));
    nodes.resize(length(kNodeLump) / sizeof(Q3BSP_NODE));
    planes.resize(length(kPlaneLump) / sizeof(Q3BSP_PLANE));
    visibility.resize(length(kVisibilityLump));
    patchNumbers.resize(faces.size());
    entities.resize(entityCount >= 0 ? static_cast<size_t>(entityCount) : length(kEntityLump) / 7 + 1);
  }

  // GetQ3BSP_INFO into these arrays: 1 loaded, 0 failed.
  template <class InfoFn>
  uint8_t Load(InfoFn info, const std::string& path, int32_t makePatches, int32_t tessellation) {
    return info(path.c_str(), vertices.data(), faces.data(), leaves.data(), leafFaces.data(), nodes.data(),
                planes.data(), visibility.data(), makePatches, tessellation, &patchCount, patchNumbers.data(),
                &entityCount, entities.data());
  }
};

}  // namespace walkthrough
