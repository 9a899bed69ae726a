// One MD3 file as a player part: meshes with every frame decoded, tags, and the materials and
// animations that the player's text files add later.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ZarnMathLIB.h"

namespace zarn {

struct Md3Mesh {
  std::string name;
  int32_t vertexCount = 0;  // per frame
  int32_t frameCount = 0;
  int32_t material = -1;
  bool hasTexture = false;
  std::vector<VECTOR> positions;  // frame f's vertex v at f * vertexCount + v
  std::vector<VECTOR> normals;
  std::vector<VEC2> texCoords;    // one pair per vertex, as stored
  std::vector<int32_t> triangles; // three vertex indices each, all below vertexCount
};

struct Md3Tag {
  std::string name;
  VECTOR origin{};
  float axes[9] = {};
};

struct Md3Part {
  std::vector<Md3Mesh> meshes;
  std::vector<std::string> materials;
  std::vector<ZARN_MD3_ANIMATION> animations;
  int32_t currentAnimation = 0;
  int32_t currentFrame = 0;
  int32_t frameCount = 0;          // the header's
  int32_t tagCount = 0;            // per frame
  std::vector<Md3Tag> tags;        // frame f's tag t at f * tagCount + t
  std::vector<int32_t> links;      // per tag: the attached part (player order), or -1
};

enum class Md3Status { kOk, kWrongHeader, kDamaged };

inline constexpr size_t kMd3HeaderSize = 108;
inline constexpr size_t kMd3FrameSize = 56;
inline constexpr size_t kMd3TagSize = 112;
inline constexpr size_t kMd3MeshHeaderSize = 108;
inline constexpr size_t kMd3SkinSize = 68;

// Spare position and normal arrays of released parts, handed to the next parse. A player's frames
// are most of its memory: reusing their arrays spares a new load the page faults and the
// zero-filling of fresh memory. At most kMd3PoolBytes are kept.
class Md3ArrayPool {
 public:
  static constexpr size_t kMd3PoolBytes = size_t{64} << 20;
  // An array of exactly `count` elements, whose values the caller overwrites.
  std::vector<VECTOR> Take(size_t count);
  // Keeps the array's storage when there is room; leaves the array empty either way.
  void Give(std::vector<VECTOR>& array);
  // Gives every mesh array of the part (positions and normals).
  void GiveMeshes(Md3Part& part);

 private:
  std::vector<std::vector<VECTOR>> spare_;
  size_t bytes_ = 0;
};

// Parses a whole MD3 image into `part` (meshes, tags, frame count). On failure `part` is left
// as it was: the image is parsed into a fresh part that replaces it only when complete. The
// frame arrays come from `pool` when one is given.
Md3Status ParseMd3(std::span<const uint8_t> image, Md3Part& part, Md3ArrayPool* pool = nullptr);

// Triangle list of one mesh at one frame, corners in the order 2, 1, 0. Returns the number of
// vertices written, 0 (nothing written) for a mesh or frame the part does not have.
int32_t WriteMd3Triangles(const Md3Part& part, int32_t mesh, int32_t frame, ZARN_VERTEX* out);

}  // namespace zarn
