// Reading a Quake III BSP file into a Level. The file is read whole (the loaders' shared file
// image) and parsed in place with the bounds-checked byte reader, so every lump is checked
// against the real file size before a byte of it is used. A load that fails says why.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "level/q3_level.h"

namespace zarn::q3 {

enum class LoadKind {
  // GetQ3BSP_INFO: every lump the renderer needs, file (x, y, z) -> engine (x, z, -y).
  kRender,
  // GetQ3BSP_SetINFO: collision and visibility only, file (x, y, z) -> engine (-x, z, -y);
  // vertices are allocated but not read, entities not read.
  kCollision,
};

// The header: identifier, version, then one (offset, length) entry per lump.
inline constexpr int kLumpCount = 17;
inline constexpr int kHeaderSize = 8 + kLumpCount * 8;

enum Lump : int {
  kEntities = 0,
  kTextures = 1,
  kPlanes = 2,
  kNodes = 3,
  kLeaves = 4,
  kLeafFaces = 5,
  kLeafBrushes = 6,
  kModels = 7,        // not read
  kBrushes = 8,
  kBrushSides = 9,
  kVertices = 10,
  kMeshVertices = 11, // not read
  kEffects = 12,      // not read
  kFaces = 13,
  kLightmaps = 14,    // counted only
  kLightVolumes = 15, // not read
  kVisibility = 16,
};

inline constexpr int32_t kLightmapBytes = 128 * 128 * 3;

enum class LevelStatus {
  kOk,
  kNotRead,             // the file could not be opened or read
  kHeaderTruncated,     // shorter than the header with its 17 lump entries
  kLumpOutsideFile,     // a lump's offset or length is negative or runs past the end of the file
  kVisibilityDamaged,   // negative cluster counts, or a cluster table longer than its lump
  kTreeUnsound,         // a node cycle, a shared subtree or more than kMaxTreeDepth levels
  kPatchesTooLarge,     // patches needing more sub-patches than the level has vertices
};

// The outcome of a load: why it failed, and which lump was at fault where one was. Converts to
// true only for a level that loaded.
struct LevelLoad {
  LevelStatus status = LevelStatus::kOk;
  int lump = -1;
  explicit operator bool() const { return status == LevelStatus::kOk; }
  friend bool operator==(const LevelLoad&, const LevelLoad&) = default;
};

// Parses a whole file image. On failure `out` is unspecified and the caller keeps its previous
// level. `info` (GetQ3BSP_SetINFO only) gives the visibility values kept when the file has none.
LevelLoad ParseLevel(std::span<const uint8_t> file, LoadKind kind, Level& out,
                     const Q3BSP_INFO* info = nullptr);

// Reads the file at `path` (either separator) and parses it. With `patches` the load also fails
// when the patches would not fit the level (what GetQ3BSP_INFO checks before building them).
LevelLoad LoadLevelFile(const char* path, LoadKind kind, Level& out, bool patches = false,
                        const Q3BSP_INFO* info = nullptr);

// The entity lump of a file image, up to its first zero byte.
LevelLoad ReadEntityText(std::span<const uint8_t> file, std::vector<char>& text);

// Checks that the nodes reachable from node 0 form a tree (no cycle, no shared subtree) no
// deeper than kMaxTreeDepth. Children outside the node array are left to the walks.
bool IsSoundTree(std::span<const Q3BSP_NODE> nodes);

}  // namespace zarn::q3
