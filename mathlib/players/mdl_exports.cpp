// MDL exports: thin adapters over the model array. Each one that can allocate catches
// everything, so no exception reaches the engine.
#include <cstring>

#include "core/export.h"
#include "players/mdl_mesh.h"
#include "players/mdl_model.h"
#include "platform/platform.h"

// Returns LoadMdlModel's result, or 0 when it throws; this export differs from GetmodelMDLEx only
// in the true it passes.
ZARN_EXPORT int32_t ZARN_CALL GetmodelMDL(const char* path, int32_t* textureCount,
                                          int32_t* meshCount) {
  try {
    return zarn::LoadMdlModel(path, true, textureCount, meshCount);
  } catch (...) {
    return 0;
  }
}

ZARN_EXPORT int32_t ZARN_CALL GetmodelMDLEx(const char* path, int32_t* textureCount,
                                            int32_t* meshCount) {
  try {
    return zarn::LoadMdlModel(path, false, textureCount, meshCount);
  } catch (...) {
    return 0;
  }
}

ZARN_EXPORT int32_t ZARN_CALL GetModelMDLmesh(int32_t model, int32_t mesh, LITVERTEX* strips,
                                              LITVERTEX* fans, int32_t* stripCount,
                                              int32_t* fanCount) {
  // An unknown handle returns -1 before the counts are touched. For a valid handle the counts are
  // zeroed first, so a failed write or an exception leaves them at 0.
  zarn::MdlModel* m = zarn::MdlAt(model);
  if (!m) return -1;
  if (stripCount) *stripCount = 0;
  if (fanCount) *fanCount = 0;
  try {
    // Each call advances the shared clock from the platform tick, converted from milliseconds to
    // seconds, before the mesh is written.
    zarn::AdvanceMdlAnimation(*m, zarn::platform::TickCount() * 0.001, zarn::Mdls().clock);
    int32_t stripVertices = 0, fanVertices = 0;
    if (zarn::WriteMdlMesh(*m, mesh, strips, fans, stripVertices, fanVertices)) {
      // The reported counts are one less than the vertices written: 10 strip vertices report 9,
      // and none reports -1.
      if (stripCount) *stripCount = stripVertices - 1;
      if (fanCount) *fanCount = fanVertices - 1;
    }
  } catch (...) {
  }
  // Success returns the model handle itself.
  return model;
}

ZARN_EXPORT int32_t ZARN_CALL GetModelMDLtex(int32_t model, int32_t texture, int32_t* width,
                                             int32_t* height, uint8_t* image) {
  const zarn::MdlModel* m = zarn::MdlAt(model);
  if (!m || texture < 0 || size_t(texture) >= m->textures.size()) return -1;
  const zarn::MdlImage& t = m->textures[size_t(texture)];
  if (width) *width = t.width;
  if (height) *height = t.height;
  // The caller's image buffer must hold the whole pixel vector.
  if (image && !t.pixels.empty()) std::memcpy(image, t.pixels.data(), t.pixels.size());
  return model;
}

ZARN_EXPORT int32_t ZARN_CALL ZarnFillMDLVertex(LITVERTEX* vertices, const VECTOR* positions,
                                                const float* texCoords, const int16_t* indices,
                                                int32_t count, VECTOR* minimum, VECTOR* maximum,
                                                int32_t colour) {
  // The colour's bits are passed through unchanged as unsigned; the result is always 0.
  zarn::FillMdlVertices(vertices, positions, texCoords, indices, count, minimum, maximum,
                        static_cast<uint32_t>(colour));
  return 0;
}
