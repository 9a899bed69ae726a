// The caller-owned arrays that GetQ3BSP_INFO fills, sized from the file's lump table the way an
// engine sizes them before a load, and the MD2 header an engine reads to size a model's frames.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ZarnMathLIB.h"

namespace zarn::client {

// A file's header as its record: the first sizeof(Header) bytes, zeros where the file is shorter.
template <class Header>
Header ReadHeaderRecord(const std::string& path) {
  Header h{};
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(&h), sizeof(h));
  return h;
}

// The same from bytes already read.
template <class Header>
Header HeaderRecordOf(const std::vector<uint8_t>& bytes) {
  Header h{};
  std::memcpy(&h, bytes.data(), std::min(bytes.size(), sizeof(h)));
  return h;
}

struct LevelHeader {
  char identifier[4];
  int32_t version;
  struct {
    int32_t offset, length;
  } lumps[17];
};
static_assert(sizeof(LevelHeader) == 144);
enum LevelLump {
  kPlaneLump = 2,
  kNodeLump = 3,
  kLeafLump = 4,
  kLeafFaceLump = 5,
  kVertexLump = 10,
  kFaceLump = 13,
  kVisibilityLump = 16,
};

// How many records of each array GetQ3BSP_INFO copies out: a lump's length over the record
// size (a partial record at the end does not count; a negative length counts as empty).
struct LevelSizes {
  size_t vertices = 0, faces = 0, leaves = 0, leafFaces = 0, nodes = 0, planes = 0, visibilityBytes = 0;

  static LevelSizes Of(const LevelHeader& h) {
    auto length = [&h](int lump) { return static_cast<size_t>(std::max(h.lumps[lump].length, 0)); };
    LevelSizes s;
    s.vertices = length(kVertexLump) / sizeof(Q3BSP_VERTEX);
    s.faces = length(kFaceLump) / sizeof(Q3BSP_FACE);
    s.leaves = length(kLeafLump) / sizeof(Q3BSP_LEAF);
    s.leafFaces = length(kLeafFaceLump) / sizeof(int32_t);
    s.nodes = length(kNodeLump) / sizeof(Q3BSP_NODE);
    s.planes = length(kPlaneLump) / sizeof(Q3BSP_PLANE);
    s.visibilityBytes = length(kVisibilityLump);
    return s;
  }
  static LevelSizes OfFile(const std::string& path) { return Of(ReadHeaderRecord<LevelHeader>(path)); }
};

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
  // positions take entityCount records, the count GetQ3BSP_EntitiesPOS gives for the file (the
  // entity text's length sets no bound: every line naming an origin counts); a negative count
  // leaves them out.
  LevelArrays(const std::string& path, int32_t entityCount) {
    const LevelSizes s = LevelSizes::OfFile(path);
    vertices.resize(s.vertices);
    faces.resize(s.faces);
    leaves.resize(s.leaves);
    leafFaces.resize(s.leafFaces);
    nodes.resize(s.nodes);
    planes.resize(s.planes);
    visibility.resize(s.visibilityBytes);
    patchNumbers.resize(faces.size());
    entities.resize(static_cast<size_t>(std::max(entityCount, 0)));
  }

  // GetQ3BSP_INFO (bound by name, or the export itself) into these arrays: 1 loaded, 0 failed.
  // Arrays left empty pass as null, which the loader skips.
  template <class InfoFn>
  uint8_t Load(InfoFn info, const std::string& path, int32_t makePatches, int32_t tessellation) {
    auto at = [](auto& v) { return v.empty() ? nullptr : v.data(); };
    return info(path.c_str(), at(vertices), at(faces), at(leaves), at(leafFaces), at(nodes), at(planes),
                at(visibility), makePatches, tessellation, &patchCount, at(patchNumbers), &entityCount,
                at(entities));
  }
};

struct Md2Header {
  int32_t identifier, version, skinWidth, skinHeight, frameSize;
  int32_t skinCount, vertexCount, texCoordCount, triangleCount, glCommandCount, frameCount;
  int32_t skinOffset, texCoordOffset, triangleOffset, frameOffset, glCommandOffset, endOffset;
};
static_assert(sizeof(Md2Header) == 68);

}  // namespace zarn::client
