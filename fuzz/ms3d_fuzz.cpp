// MS3D parser on arbitrary bytes, then every record writer with arrays sized by the counts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "models/ms3d_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::Ms3dLayout m;
  if (!zarn::ParseMs3d(std::span<const uint8_t>(data, size), m)) return 0;
  ZARN_MS3D_INFO info;
  zarn::WriteMs3dInfo(m, info);
  std::vector<ZARN_MS3D_VERTEX> vertices(size_t(info.vertexCount));
  std::vector<ZARN_MS3D_TRIANGLE> triangles(size_t(info.triangleCount));
  std::vector<ZARN_MS3D_GROUP> groups(size_t(info.groupCount));
  zarn::WriteMs3dVertices(m, vertices.data());
  zarn::WriteMs3dTriangles(m, triangles.data());
  zarn::WriteMs3dGroups(m, groups.data());
  for (int32_t g = 0; g < info.groupCount; ++g) {
    std::vector<int32_t> indices(size_t(groups[size_t(g)].triangleCount));
    zarn::WriteMs3dGroupIndices(m, g, indices.data());
  }
  for (int32_t i = 0; i < info.materialCount; ++i) {
    ZARN_MS3D_MATERIAL material;
    zarn::WriteMs3dMaterial(m, i, material);
    (void)zarn::Ms3dTextureName(m, i);
  }
  return 0;
}
