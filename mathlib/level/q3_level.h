// The Quake III level as the library keeps it: the lumps the queries need (already in the
// engine's axes), the patch table, and the per-query scratch. One level lives in the library at
// a time; the queries take it explicitly so that tests can hold several.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "ZarnMathLIB/level.h"

namespace zarn::q3 {

// Deeper trees are rejected at load: every walk recurses once per level of the tree, and no
// compiled map comes anywhere near this.
inline constexpr int kMaxTreeDepth = 1024;
inline constexpr int32_t kDefaultTessellation = 8;

struct Texture {
  char name[64];
  int32_t surfaceFlags;
  int32_t contents;
};
static_assert(sizeof(Texture) == 72);

struct Brush {
  int32_t firstSide;
  int32_t sideCount;
  int32_t texture;
};
static_assert(sizeof(Brush) == 12);

struct BrushSide {
  int32_t plane;
  int32_t texture;
};
static_assert(sizeof(BrushSide) == 8);

// A node or leaf box as the walks read it: in the engine's axes, each axis sorted (a negated
// axis stores its corners the other way round; the box has the same eight corners either way).
struct Box {
  float min[3];
  float max[3];
};

struct ControlPoint {
  float position[3];
  float texture[2];
  float lightmap[2];
};

// One quadratic piece of a patch face: 3 x 3 control points in row-major order. The library
// stores the tessellation level but does not tessellate, so the three buffers stay empty.
struct SubPatch {
  ControlPoint points[9];
  int32_t tessellation = 0;
  std::vector<float> vertices;
  std::vector<float> texcoords;
  std::vector<int32_t> indices;
};

struct Patch {
  int32_t texture = 0;
  int32_t lightmap = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t subPatchCount = 0;  // ((width - 1) / 2) * ((height - 1) / 2), or 0 for a damaged face
  std::vector<SubPatch> subPatches;
};

struct FacePatch {
  int32_t type = 0;  // 2 for a patch face, 0 otherwise
  int32_t patch = 0;
};

struct Level {
  std::vector<Q3BSP_VERTEX> vertices;
  std::vector<Q3BSP_FACE> faces;
  std::vector<Texture> textures;
  std::vector<Q3BSP_NODE> nodes;  // as the caller receives them
  std::vector<Q3BSP_LEAF> leaves;
  std::vector<int32_t> leafFaces;
  std::vector<Q3BSP_PLANE> planes;
  std::vector<int32_t> leafBrushes;
  std::vector<Brush> brushes;
  std::vector<BrushSide> brushSides;

  bool hasVisibility = false;
  int32_t clusterCount = 0;
  int32_t bytesPerCluster = 0;
  std::vector<uint8_t> visibility;  // clusterCount * bytesPerCluster bytes

  std::vector<char> entityText;  // the entity lump up to its first zero byte
  int32_t lightmapCount = 0;

  // Derived at load for the per-frame walks.
  std::vector<Box> nodeBoxes;
  std::vector<Box> leafBoxes;
  std::vector<uint8_t> brushBlocksTraces;  // solid, with at least one side, all indices valid
  std::vector<Q3BSP_PLANE> sidePlanes;     // the plane of every brush side, in side order (zero if none)

  // Per-trace marks: the number of the trace that last clipped each brush, so that a brush that
  // many leaves list is clipped once per trace. Written by every trace, like the working trace,
  // so traces on one level must not overlap. A level without them (not built by the loader)
  // clips a brush in each leaf that lists it, with the same answer.
  mutable std::vector<uint32_t> brushTraceMarks;
  mutable uint32_t traceMark = 0;

  int32_t tessellation = kDefaultTessellation;
  std::vector<Patch> patches;
  std::vector<FacePatch> facePatches;

  // One bit per face, shared by the visible-face queries so that a face in several leaves is
  // reported once. (face count / 32 + 1) words.
  std::vector<uint32_t> faceMarks;
};

// The library's single level and the state that outlives it: the working trace keeps its last
// hit normal across traces, loads and releases.
struct LevelContext {
  Level level;
  Q3BSP_TRACE workingTrace{};
};

LevelContext& TheLevelContext();

// Face marks: the queries clear them first, then report each face the first time it is met.
inline void ClearFaceMarks(Level& level) {
  std::fill(level.faceMarks.begin(), level.faceMarks.end(), 0u);
}
inline bool MarkFace(Level& level, int32_t face) {
  uint32_t& word = level.faceMarks[static_cast<uint32_t>(face) >> 5];
  const uint32_t bit = 1u << (static_cast<uint32_t>(face) & 31u);
  if (word & bit) return false;
  word |= bit;
  return true;
}
inline bool IsValidFace(const Level& level, int32_t face) {
  return face >= 0 && static_cast<size_t>(face) < level.faces.size();
}

// A first/count range into an array of size n, checked without overflow.
inline bool RangeFits(int32_t first, int32_t count, size_t n) {
  return first >= 0 && count >= 0 &&
         static_cast<uint64_t>(first) + static_cast<uint64_t>(count) <= n;
}

}  // namespace zarn::q3
