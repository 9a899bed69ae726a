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

  // Sized from the file's lump table; a file that cannot be read gives empty arrays.
  explicit LevelArrays(const std::string& path) {
    const std::vector<uint8_t> h = ReadHeader(path, 8 + 17 * 8);
    auto length = [&h](int lump) { return static_cast<size_t>(std::max(Int32At(h, 12 + lump * 8), 0)); };
    vertices.resize(length(10) / 44);
    faces.resize(length(13) / 104);
    leaves.resize(length(4) / 48);
    leafFaces.resize(length(5) / 4);
    nodes.resize(length(3) / 36);
    planes.resize(length(2) / 16);
    visibility.resize(length(16));
    patchNumbers.resize(faces.size());
    entities.resize(length(0) / 8 + 1);  // an origin line takes at least 8 characters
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
