// The curved-surface patches of a level: one patch per face of type 2, cut into 3 x 3 sub-patches
// of control points taken from the converted vertices.
#pragma once

#include <cstdint>

#include "level/q3_level.h"

namespace zarn::q3 {

inline constexpr int32_t kPatchFace = 2;

// The sub-patch count of a patch face: ((width - 1) / 2) * ((height - 1) / 2), or 0 when its
// control-point grid does not lie inside the vertex array.
int32_t SubPatchCount(const Level& level, const Q3BSP_FACE& face);

// False when the patches would need more sub-patches than the level has vertices: faces of a
// real level never share control points, so only a damaged file asks for that much memory.
bool PatchesFit(const Level& level);

enum class PatchResult { kOk, kFaceTableFailed, kPatchTableFailed, kSubPatchesFailed };

// Builds the patch table and the per-face patch table; writes the patch number of every patch
// face to patchNumbers[face] when it is not null. Allocation failures end the build early.
PatchResult BuildPatches(Level& level, int32_t* patchNumbers);

}  // namespace zarn::q3
