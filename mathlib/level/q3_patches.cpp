// Building the patch table from the faces of type 2.
#include "level/q3_patches.h"

#include <new>

namespace zarn::q3 {

// Each sub-patch spans 3 x 3 control points and advances 2 points per step. For example, width 5
// and height 3 give (4 / 2) * (2 / 2) = 2 sub-patches.
int32_t SubPatchCount(const Level& level, const Q3BSP_FACE& face) {
  const int32_t width = face.patchSize[0];
  const int32_t height = face.patchSize[1];
  if (width < 1 || height < 1) return 0;
  // The grid size is computed in 64 bits, so a large width times a large height cannot overflow
  // before the bounds check.
  const int64_t points = static_cast<int64_t>(width) * height;
  if (face.firstVertex < 0 ||
      static_cast<uint64_t>(face.firstVertex) + static_cast<uint64_t>(points) > level.vertices.size()) {
    return 0;
  }
  return ((width - 1) / 2) * ((height - 1) / 2);
}

// The total is summed in 64 bits; SubPatchCount returns 0 for faces whose grid lies outside the
// vertices, so those faces add nothing.
bool PatchesFit(const Level& level) {
  uint64_t total = 0;
  for (const Q3BSP_FACE& f : level.faces) {
    if (f.type == kPatchFace) total += static_cast<uint64_t>(SubPatchCount(level, f));
  }
  return total <= level.vertices.size();
}

// Patch numbers j follow face order. A patch face whose grid does not fit still gets a table
// entry, with zero sub-patches.
PatchResult BuildPatches(Level& level, int32_t* patchNumbers) {
  size_t patchCount = 0;
  for (const Q3BSP_FACE& f : level.faces) patchCount += f.type == kPatchFace ? 1 : 0;
  try {
    level.facePatches.assign(level.faces.size(), FacePatch{});
  } catch (const std::bad_alloc&) {
    return PatchResult::kFaceTableFailed;
  }
  try {
    level.patches.clear();
    level.patches.resize(patchCount);
  } catch (const std::bad_alloc&) {
    return PatchResult::kPatchTableFailed;
  }
  int32_t j = 0;
  for (size_t k = 0; k < level.faces.size(); ++k) {
    const Q3BSP_FACE& face = level.faces[k];
    if (face.type != kPatchFace) continue;
    Patch& patch = level.patches[static_cast<size_t>(j)];
    patch.texture = face.texture;
    patch.lightmap = face.lightmap;
    patch.width = face.patchSize[0];
    patch.height = face.patchSize[1];
    patch.subPatchCount = SubPatchCount(level, face);
    // The face-to-patch entry and patchNumbers[k] are indexed by face, so patchNumbers needs one
    // slot per face.
    level.facePatches[k] = {kPatchFace, j};
    if (patchNumbers) patchNumbers[k] = j;
    try {
      patch.subPatches.resize(static_cast<size_t>(patch.subPatchCount));
    } catch (const std::bad_alloc&) {
      return PatchResult::kSubPatchesFailed;
    }
    // Sub-patches exist only for a grid inside the vertex array, so the width is at least 1 here.
    const int32_t across = patch.subPatchCount > 0 ? (patch.width - 1) / 2 : 1;
    for (int32_t s = 0; s < patch.subPatchCount; ++s) {
      // Sub-patches are laid out row by row. For example, width 5 gives across = 2; s = 3 gives sx
      // = 1, sy = 1, and control row r reads from firstVertex + (2 + r) * 5 + 2. Neighbouring
      // sub-patches share their edge row or column.
      const int32_t sx = s % across;
      const int32_t sy = s / across;
      SubPatch& sub = patch.subPatches[static_cast<size_t>(s)];
      for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
          const Q3BSP_VERTEX& v = level.vertices[static_cast<size_t>(
              face.firstVertex + (2 * sy + r) * patch.width + 2 * sx + c)];
          ControlPoint& p = sub.points[r * 3 + c];
          for (int i = 0; i < 3; ++i) p.position[i] = v.position[i];
          p.texture[0] = v.texture[0];
          p.texture[1] = v.texture[1];
          p.lightmap[0] = v.lightmap[0];
          p.lightmap[1] = v.lightmap[1];
        }
      }
      // Uses the value GetQ3BSP_INFO stored in the level before this build.
      sub.tessellation = level.tessellation;
    }
    ++j;
  }
  return PatchResult::kOk;
}

}  // namespace zarn::q3
