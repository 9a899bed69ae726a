// The effects the viewer shows around its models through the library: the shadow volume of a
// posed mesh (GetShadowVERTEX2 on the mesh welded into shared vertices, so only the silhouette
// is pushed out) and camera-facing markers over the level's items (RenderBboard).
#pragma once

#include <vector>

#include "ZarnMathLIB.h"
#include "library_api.h"
#include "posed_model.h"

namespace viewer {

// The volume (six positions per silhouette edge, in the mesh's own frame) that the mesh casts
// away from a light in direction toLight (world frame, pointing at the light); its length sets
// how far the volume reaches (ten times it). Meshes of more than 65536 distinct corners give none.
void ShadowVolume(const ZarnApi& api, const PosedMesh& mesh, const VECTOR& toLight, std::vector<VECTOR>& volume);

// Six LITVERTEX corners per item in view space (the quads face the camera).
void ItemMarkers(const ZarnApi& api, const std::vector<BILLBOARD>& items, const MATRIX& view,
                 std::vector<LITVERTEX>& out);

}  // namespace viewer
