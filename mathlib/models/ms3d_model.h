// MilkShape 3D files: every export parses the whole image again and keeps nothing. The layout
// records where each section lies after all sizes and indices have been checked.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ZarnMathLIB/models.h"

namespace zarn {

struct Ms3dGroup {
  uint64_t indicesOffset = 0;  // triangleCount uint16 values
  int32_t triangleCount = 0;
  int32_t materialIndex = -1;
};

struct Ms3dLayout {
  std::span<const uint8_t> file;
  uint64_t verticesOffset = 0;
  int32_t vertexCount = 0;
  uint64_t trianglesOffset = 0;
  int32_t triangleCount = 0;
  std::vector<Ms3dGroup> groups;
  uint64_t materialsOffset = 0;
  int32_t materialCount = 0;
};

// False when the header is not accepted or a section or index does not fit.
bool ParseMs3d(std::span<const uint8_t> file, Ms3dLayout& layout);

void WriteMs3dInfo(const Ms3dLayout& m, ZARN_MS3D_INFO& out);
void WriteMs3dVertices(const Ms3dLayout& m, ZARN_MS3D_VERTEX* out);
void WriteMs3dTriangles(const Ms3dLayout& m, ZARN_MS3D_TRIANGLE* out);
void WriteMs3dGroups(const Ms3dLayout& m, ZARN_MS3D_GROUP* out);
// Nothing is written for a group outside the file.
void WriteMs3dGroupIndices(const Ms3dLayout& m, int32_t group, int32_t* out);
// Colours and shininess; the name address is left to the caller of this routine.
void WriteMs3dMaterial(const Ms3dLayout& m, int32_t material, ZARN_MS3D_MATERIAL& out);
// The material's texture file name (at most 127 characters); empty view for a bad index.
std::string_view Ms3dTextureName(const Ms3dLayout& m, int32_t material);

}  // namespace zarn
