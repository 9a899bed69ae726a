// The parts of a Quake III level that the library does not hand out but a renderer needs: the
// texture (shader) names, the mesh-vertex index lump that triangulates polygon and mesh faces,
// the 128 x 128 lightmaps and the entity text. Read from the level file with every lump checked
// against the file's size; a damaged lump reads as empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

struct BspTexture {
  std::string name;  // e.g. "textures/base_wall/concrete", without extension
  int32_t surfaceFlags = 0;
  int32_t contents = 0;
};

struct BspExtras {
  std::vector<BspTexture> textures;
  std::vector<int32_t> meshVertices;
  int lightmapCount = 0;
  std::vector<uint8_t> lightmaps;  // lightmapCount x 128 x 128 x RGB
  std::string entityText;

  static constexpr int kLightmapSide = 128;
  static constexpr size_t kLightmapBytes = size_t{kLightmapSide} * kLightmapSide * 3;
};

// Reads the four lumps from the file's bytes; false when the header itself is unreadable.
bool ReadBspExtras(const std::vector<uint8_t>& file, BspExtras& out);
// The same from a file on disk.
bool ReadBspExtras(const std::string& path, BspExtras& out);

}  // namespace viewer
