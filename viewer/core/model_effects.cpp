/*
 * Feeds posed meshes and item positions to the library's shadow-volume and billboard routines.
 * ShadowVolume welds the mesh's unshared triangle corners into shared vertices by exact position,
 * so that triangles meeting at a corner share its index. It then turns the world-frame light
 * direction into the mesh's frame and keeps only as many volume positions as the library reports.
 * ItemMarkers passes one quad and the view matrix to RenderBboard for all items in a single call.
 */
#include "model_effects.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace viewer {
namespace {

struct PositionKey {
  float x, y, z;
  // Positions match only when all three coordinates compare exactly equal, with no tolerance.
  bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionHash {
  size_t operator()(const PositionKey& k) const {
    uint32_t b[3];
    std::memcpy(b, &k, 12);
    // Each coordinate's bit pattern is multiplied by its own large constant, and the three
    // products are combined with xor.
    return (size_t{b[0]} * 73856093u) ^ (size_t{b[1]} * 19349663u) ^ (size_t{b[2]} * 83492791u);
  }
};

}  // namespace

void ShadowVolume(const ZarnApi& api, const PosedMesh& mesh, const VECTOR& toLight, std::vector<VECTOR>& volume) {
  volume.clear();
  const size_t triangles = mesh.vertices.size() / 3;
  if (triangles == 0) return;
  std::vector<ZARN_VERTEX> shared;
  std::vector<uint16_t> indices;
  std::unordered_map<PositionKey, uint16_t, PositionHash> seen;
  indices.reserve(triangles * 3);
  for (size_t i = 0; i < triangles * 3; ++i) {
    const ZARN_VERTEX& v = mesh.vertices[i];
    // A repeated position gets its existing index back; a new position is given the next shared
    // index.
    const auto [it, added] = seen.try_emplace(PositionKey{v.x, v.y, v.z}, static_cast<uint16_t>(shared.size()));
    if (added) {
      if (shared.size() == 65536) return;  // the library's vertex numbers are 16-bit
      shared.push_back(v);
    }
    indices.push_back(it->second);
  }
  // The light in the mesh's frame: the world matrix's rotation is orthonormal, so its transpose
  // takes a direction back.
  const MATRIX& m = mesh.world;
  const VECTOR light{m._11 * toLight.x + m._12 * toLight.y + m._13 * toLight.z,
                     m._21 * toLight.x + m._22 * toLight.y + m._23 * toLight.z,
                     m._31 * toLight.x + m._32 * toLight.y + m._33 * toLight.z};
  volume.resize(triangles * 18);  // at most three silhouette edges per triangle
  const int written = api.GetShadowVERTEX2(shared.data(), indices.data(), 0, static_cast<int>(triangles), &light,
                                           volume.data(), 0);
  // The written count is clamped to the buffer, and a negative count gives an empty volume.
  volume.resize(static_cast<size_t>(std::clamp(written, 0, static_cast<int>(volume.size()))));
}

void ItemMarkers(const ZarnApi& api, const std::vector<BILLBOARD>& items, const MATRIX& view,
                 std::vector<LITVERTEX>& out) {
  out.assign(items.size() * 6, LITVERTEX{});
  if (items.empty()) return;
  // Four corners of one quad, all at the origin with normal +z and texture coordinates (0,0),
  // (1,0), (0,1), (1,1), passed once for every item.
  const ZARN_VERTEX corners[4] = {{0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 1, 1, 0},
                                  {0, 0, 0, 0, 0, 1, 0, 1}, {0, 0, 0, 0, 0, 1, 1, 1}};
  int count = 0;
  api.RenderBboard(corners, items.data(), static_cast<int>(items.size()), &view, out.data(), 0, &count, 0);
  // The count is one more than the vertices written.
  out.resize(static_cast<size_t>(std::clamp(count - 1, 0, static_cast<int>(out.size()))));
}

}  // namespace viewer
