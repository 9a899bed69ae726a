// MS3D exports: each call reads and checks the whole file, writes its records and keeps nothing
// but the texture-name copies the material records point at.
#include <cstring>
#include <set>
#include <string>

#include "core/export.h"
#include "io/file_image.h"
#include "models/ms3d_model.h"

namespace zarn {
namespace {

// Runs body on the parsed file; 0 when the file cannot be read or is not accepted.
template <class Body>
uint8_t WithMs3d(const char* path, Body body) {
  try {
    const auto image = ReadFileImage(path);
    if (!image) return 0;
    Ms3dLayout layout;
    if (!ParseMs3d(*image, layout)) return 0;
    body(layout);
    return 1;
  } catch (...) {
    return 0;
  }
}

// The texture-name copies addressed by material records. One copy per distinct name lives until
// the library is unloaded, so addresses stay valid and repeated calls do not add memory.
int32_t TextureNameAddress(std::string_view name) {
  static std::set<std::string, std::less<>> copies;
  auto it = copies.find(name);
  if (it == copies.end()) it = copies.emplace(name).first;
  if constexpr (sizeof(void*) == 4) {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(it->c_str()));
  } else {
    return 0;  // a 64-bit address does not fit; GetMSD3_Texture hands out the name
  }
}

}  // namespace
}  // namespace zarn

ZARN_EXPORT uint8_t ZARN_CALL GetMSD3_Info(const char* path, ZARN_MS3D_INFO* info) {
  return zarn::WithMs3d(path, [&](const zarn::Ms3dLayout& m) {
    if (info) zarn::WriteMs3dInfo(m, *info);
  });
}

ZARN_EXPORT uint8_t ZARN_CALL GetMSD3_Vertex(const char* path, ZARN_MS3D_VERTEX* vertices) {
  return zarn::WithMs3d(path, [&](const zarn::Ms3dLayout& m) {
    if (vertices) zarn::WriteMs3dVertices(m, vertices);
  });
}

ZARN_EXPORT uint8_t ZARN_CALL GetMSD3_Triangles(const char* path, ZARN_MS3D_TRIANGLE* triangles) {
  return zarn::WithMs3d(path, [&](const zarn::Ms3dLayout& m) {
    if (triangles) zarn::WriteMs3dTriangles(m, triangles);
  });
}

ZARN_EXPORT uint8_t ZARN_CALL GetMSD3_Meshes(const char* path, ZARN_MS3D_GROUP* groups) {
  return zarn::WithMs3d(path, [&](const zarn::Ms3dLayout& m) {
    if (groups) zarn::WriteMs3dGroups(m, groups);
  });
}

ZARN_EXPORT uint8_t ZARN_CALL GetMSD3_MesheINDICES(const char* path, int32_t group,
                                                   int32_t* indices) {
  return zarn::WithMs3d(path, [&](const zarn::Ms3dLayout& m) {
    zarn::WriteMs3dGroupIndices(m, group, indices);
  });
}

ZARN_EXPORT uint8_t ZARN_CALL GetMSD3_Material(const char* path, ZARN_MS3D_MATERIAL* materials) {
  return zarn::WithMs3d(path, [&](const zarn::Ms3dLayout& m) {
    if (!materials) return;
    for (int32_t i = 0; i < m.materialCount; ++i) {
      zarn::WriteMs3dMaterial(m, i, materials[i]);
      materials[i].textureName = zarn::TextureNameAddress(zarn::Ms3dTextureName(m, i));
    }
  });
}

ZARN_EXPORT uint8_t ZARN_CALL GetMSD3_Texture(const char* path, int32_t material, char* name) {
  return zarn::WithMs3d(path, [&](const zarn::Ms3dLayout& m) {
    if (!name || material < 0 || material >= m.materialCount) return;
    const std::string_view text = zarn::Ms3dTextureName(m, material);
    std::memcpy(name, text.data(), text.size());
    name[text.size()] = '\0';
  });
}
