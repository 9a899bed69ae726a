// The library's single level: loading it (two loaders with their own axes), handing the caller
// its copies of the lumps, and releasing it.
#include <cstring>
#include <utility>

#include "core/export.h"
#include "level/q3_entities.h"
#include "level/q3_level.h"
#include "level/q3_level_load.h"
#include "level/q3_patches.h"
#include "platform/platform.h"

namespace zarn::q3 {

// Every exported call reaches the same LevelContext through this function-local static, which is
// constructed on its first call.
LevelContext& TheLevelContext() {
  static LevelContext context;
  return context;
}

}  // namespace zarn::q3

namespace {

using zarn::q3::Level;

// Copies the whole vector into the caller's buffer, so `to` must have room for from.size()
// elements; a null buffer or an empty vector copies nothing.
template <class T>
void CopyOut(const std::vector<T>& from, T* to) {
  if (to && !from.empty()) std::memcpy(to, from.data(), from.size() * sizeof(T));
}

// The allocation messages of the patch build; the caller sees the load fail.
void ReportPatchFailure(zarn::q3::PatchResult result) {
  using zarn::q3::PatchResult;
  // kOk shows no message; each failure shows one message box before GetQ3BSP_INFO returns 0.
  switch (result) {
    case PatchResult::kFaceTableFailed:
      zarn::platform::ShowMessage("error", "Unable To Allocate memory for faces");
      break;
    case PatchResult::kPatchTableFailed:
      zarn::platform::ShowMessage("error", "Unable To Allocate memory for BSP_PATCHes");
      break;
    case PatchResult::kSubPatchesFailed:
      zarn::platform::ShowMessage("ZarnX quake 3 Bsp Loading error",
                                  "Unable to allocate memory for  quadratic patches");
      break;
    case PatchResult::kOk:
      break;
  }
}

}  // namespace

// Loads the render level, writes the entity origins, optionally builds patches, then copies each
// lump out; returns 1 on success, and 0 on a failed load, a failed patch build or any exception.
ZARN_EXPORT uint8_t ZARN_CALL GetQ3BSP_INFO(const char* path, Q3BSP_VERTEX* vertices, Q3BSP_FACE* faces,
                                            Q3BSP_LEAF* leaves, int32_t* leafFaces, Q3BSP_NODE* nodes,
                                            Q3BSP_PLANE* planes, uint8_t* visibility,
                                            int32_t makePatches, int32_t tessellation,
                                            int32_t* patchCount, int32_t* patchNumbers,
                                            int32_t* entityCount, VECTOR* entityPositions) {
  try {
    zarn::q3::LevelContext& context = zarn::q3::TheLevelContext();
    context.level.tessellation = tessellation;
    // The file is parsed into a separate Level and moved in only after it loads, so a failed load
    // leaves the previous level in place.
    Level fresh;
    if (!zarn::q3::LoadLevelFile(path, zarn::q3::LoadKind::kRender, fresh, makePatches == 1)) return 0;
    // Set after the load because ParseLevel resets the Level it fills; BuildPatches copies this
    // value into every sub-patch.
    fresh.tessellation = tessellation;
    context.level = std::move(fresh);
    Level& level = context.level;

    // entityPositions needs room for one VECTOR per origin; entityCount reports that count.
    const auto origins = zarn::q3::ParseEntityOrigins(level.entityText);
    if (entityCount) *entityCount = static_cast<int32_t>(origins.size());
    if (entityPositions) {
      for (size_t i = 0; i < origins.size(); ++i) entityPositions[i] = zarn::q3::OriginForLevel(origins[i]);
    }

    // Only the value 1 enables patches, the same test that made LoadLevelFile check PatchesFit
    // before this point.
    if (makePatches == 1) {
      int32_t count = 0;
      // Counts the type-2 faces, the same count BuildPatches uses to size its patch table.
      for (const Q3BSP_FACE& f : level.faces) count += f.type == zarn::q3::kPatchFace ? 1 : 0;
      if (patchCount) *patchCount = count;
      const zarn::q3::PatchResult result = zarn::q3::BuildPatches(level, patchNumbers);
      // By now context.level already holds the new level, so it stays loaded even though the call
      // returns 0.
      if (result != zarn::q3::PatchResult::kOk) {
        ReportPatchFailure(result);
        return 0;
      }
    }

    // The lumps are copied after the patch build; the vertices and planes are already in render
    // axes.
    CopyOut(level.vertices, vertices);
    CopyOut(level.faces, faces);
    CopyOut(level.leaves, leaves);
    CopyOut(level.leafFaces, leafFaces);
    CopyOut(level.nodes, nodes);
    CopyOut(level.planes, planes);
    CopyOut(level.visibility, visibility);
    return 1;
  } catch (...) {
    return 0;
  }
}

// Loads only collision and visibility data; `info` supplies the cluster values kept when the file
// has no visibility lump. The previous level stays if the load fails.
ZARN_EXPORT int32_t ZARN_CALL GetQ3BSP_SetINFO(const char* path, const Q3BSP_INFO* info) {
  try {
    Level fresh;
    if (!zarn::q3::LoadLevelFile(path, zarn::q3::LoadKind::kCollision, fresh, false, info)) return 0;
    zarn::q3::TheLevelContext().level = std::move(fresh);
    return 1;
  } catch (...) {
    return 0;
  }
}

// Everything the level holds goes; the working trace (with its last hit normal) stays.
ZARN_EXPORT int32_t ZARN_CALL GetQ3BSP_Free(void) {
  // Assigning an empty Level releases all of its vectors; the working trace belongs to the
  // context, not the level.
  zarn::q3::TheLevelContext().level = Level{};
  return 1;
}

// Patches are kept as control points; the engine tessellates them itself.
ZARN_EXPORT uint8_t ZARN_CALL GetQ3BSP_PATCH(const void*, const void*, const void*) { return 1; }
