// Reading Quake III BSP lumps into a Level and converting them to the engine's axes.
#include "level/q3_level_load.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "io/byte_reader.h"
#include "io/file_image.h"
#include "level/q3_patches.h"

namespace zarn::q3 {
namespace {

struct LumpEntry {
  int32_t offset;
  int32_t length;
};

LevelLoad Failed(LevelStatus status, int lump = -1) { return {status, lump}; }

// The header's lump table over the file image; every lump is checked against the image before
// it is handed out.
class LumpTable {
 public:
  explicit LumpTable(std::span<const uint8_t> file) : file_(file) {}

  LevelLoad ReadHeader() {
    if (!file_.Read(8, lumps_)) return Failed(LevelStatus::kHeaderTruncated);
    return {};
  }

  const LumpEntry& Entry(int lump) const { return lumps_[static_cast<size_t>(lump)]; }

  // The lump's bytes, or kLumpOutsideFile when its offset or length does not fit the file.
  LevelLoad Bytes(int lump, std::span<const uint8_t>& out) const {
    const LumpEntry e = Entry(lump);
    if (e.offset < 0 || e.length < 0 || !file_.Has(static_cast<uint64_t>(e.offset), static_cast<uint64_t>(e.length))) {
      return Failed(LevelStatus::kLumpOutsideFile, lump);
    }
    out = file_.Slice(static_cast<uint64_t>(e.offset), static_cast<uint64_t>(e.length));
    return {};
  }

  // count = length / record size; a partial record at the end of the lump is not read.
  template <class T>
  LevelLoad Records(int lump, std::vector<T>& out) const {
    static_assert(std::is_trivially_copyable_v<T>);
    std::span<const uint8_t> b;
    if (LevelLoad r = Bytes(lump, b); !r) return r;
    out.resize(b.size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), b.data(), out.size() * sizeof(T));
    return {};
  }

 private:
  ByteReader file_;
  std::array<LumpEntry, kLumpCount> lumps_{};
};

// Integer negation that wraps instead of overflowing (INT32_MIN stays INT32_MIN).
int32_t Negate(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }

// (x, y, z) -> (x, z, -y) for GetQ3BSP_INFO, (-x, z, -y) for GetQ3BSP_SetINFO.
void ConvertFloats(float v[3], LoadKind kind) {
  const float x = v[0], y = v[1], z = v[2];
  v[0] = kind == LoadKind::kRender ? x : -x;
  v[1] = z;
  v[2] = -y;
}

void ConvertInts(int32_t v[3], LoadKind kind) {
  const int32_t x = v[0], y = v[1], z = v[2];
  v[0] = kind == LoadKind::kRender ? x : Negate(x);
  v[1] = z;
  v[2] = Negate(y);
}

// The frustum test looks at the eight corners of a box; after a negation the stored minimum may
// exceed the maximum, so the walk keeps each axis sorted (the same eight corners).
Box BoxOf(const int32_t mins[3], const int32_t maxs[3]) {
  Box b;
  for (int i = 0; i < 3; ++i) {
    b.min[i] = static_cast<float>(std::min(mins[i], maxs[i]));
    b.max[i] = static_cast<float>(std::max(mins[i], maxs[i]));
  }
  return b;
}

LevelLoad ReadVisibility(const LumpTable& file, Level& level) {
  std::span<const uint8_t> b;
  if (LevelLoad r = file.Bytes(kVisibility, b); !r) return r;
  if (b.empty()) {
    level.hasVisibility = false;
    return {};
  }
  const ByteReader lump(b);
  int32_t header[2];
  if (!lump.Read(0, header) || header[0] < 0 || header[1] < 0) {
    return Failed(LevelStatus::kVisibilityDamaged, kVisibility);
  }
  const uint64_t size = static_cast<uint64_t>(header[0]) * static_cast<uint64_t>(header[1]);
  if (!lump.Has(sizeof(header), size)) return Failed(LevelStatus::kVisibilityDamaged, kVisibility);
  level.hasVisibility = true;
  level.clusterCount = header[0];
  level.bytesPerCluster = header[1];
  const std::span<const uint8_t> bits = lump.Slice(sizeof(header), size);
  level.visibility.assign(bits.begin(), bits.end());
  return {};
}

void DeriveWalkData(Level& level, LoadKind kind) {
  level.nodeBoxes.resize(level.nodes.size());
  for (size_t i = 0; i < level.nodes.size(); ++i) {
    Q3BSP_NODE n = level.nodes[i];
    // The caller receives the nodes of GetQ3BSP_INFO as stored; the walk needs their boxes in
    // the same axes as the leaves and the frustum, or it culls the wrong subtrees.
    if (kind == LoadKind::kRender) {
      ConvertInts(n.minimum, kind);
      ConvertInts(n.maximum, kind);
    }
    level.nodeBoxes[i] = BoxOf(n.minimum, n.maximum);
  }
  level.leafBoxes.resize(level.leaves.size());
  for (size_t i = 0; i < level.leaves.size(); ++i) {
    level.leafBoxes[i] = BoxOf(level.leaves[i].minimum, level.leaves[i].maximum);
  }
  // The traces read every side's plane in a row; one copy per side saves an indirection there.
  level.sidePlanes.assign(level.brushSides.size(), Q3BSP_PLANE{});
  for (size_t i = 0; i < level.brushSides.size(); ++i) {
    const int32_t p = level.brushSides[i].plane;
    if (p >= 0 && static_cast<size_t>(p) < level.planes.size()) level.sidePlanes[i] = level.planes[static_cast<size_t>(p)];
  }
  level.brushBlocksTraces.assign(level.brushes.size(), 0);
  for (size_t i = 0; i < level.brushes.size(); ++i) {
    const Brush& b = level.brushes[i];
    if (b.sideCount < 1 || !RangeFits(b.firstSide, b.sideCount, level.brushSides.size())) continue;
    if (b.texture < 0 || static_cast<size_t>(b.texture) >= level.textures.size()) continue;
    if ((level.textures[static_cast<size_t>(b.texture)].contents & 1) == 0) continue;
    bool planesValid = true;
    for (int32_t s = 0; s < b.sideCount; ++s) {
      const int32_t p = level.brushSides[static_cast<size_t>(b.firstSide + s)].plane;
      planesValid = planesValid && p >= 0 && static_cast<size_t>(p) < level.planes.size();
    }
    level.brushBlocksTraces[i] = planesValid ? 1 : 0;
  }
  level.brushTraceMarks.assign(level.brushes.size(), 0u);
  level.traceMark = 0;
  level.faceMarks.assign(level.faces.size() / 32 + 1, 0u);
}

}  // namespace

bool IsSoundTree(std::span<const Q3BSP_NODE> nodes) {
  if (nodes.empty()) return true;
  struct Pending {
    int32_t node;
    int32_t depth;
  };
  std::vector<uint8_t> seen(nodes.size(), 0);
  std::vector<Pending> stack;
  stack.push_back({0, 1});
  seen[0] = 1;
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    if (p.depth > kMaxTreeDepth) return false;
    for (int32_t child : nodes[static_cast<size_t>(p.node)].children) {
      if (child < 0 || static_cast<size_t>(child) >= nodes.size()) continue;
      if (seen[static_cast<size_t>(child)]) return false;  // a cycle or a shared subtree
      seen[static_cast<size_t>(child)] = 1;
      stack.push_back({child, p.depth + 1});
    }
  }
  return true;
}

LevelLoad ParseLevel(std::span<const uint8_t> bytes, LoadKind kind, Level& level, const Q3BSP_INFO* info) {
  LumpTable file(bytes);
  if (LevelLoad r = file.ReadHeader(); !r) return r;
  level = Level{};

  if (kind == LoadKind::kRender) {
    if (LevelLoad r = file.Records(kVertices, level.vertices); !r) return r;
    for (Q3BSP_VERTEX& v : level.vertices) {
      ConvertFloats(v.position, kind);
      v.texture[1] = -v.texture[1];
    }
  } else {
    // Only the count matters here: the collision-only level keeps zeroed vertices.
    std::span<const uint8_t> b;
    if (LevelLoad r = file.Bytes(kVertices, b); !r) return r;
    level.vertices.assign(b.size() / sizeof(Q3BSP_VERTEX), Q3BSP_VERTEX{});
    const int32_t lightmapLength = file.Entry(kLightmaps).length;
    level.lightmapCount = lightmapLength > 0 ? lightmapLength / kLightmapBytes : 0;
    if (info) {
      level.clusterCount = info->clusterCount;
      level.bytesPerCluster = info->bytesPerCluster;
    }
  }

  LevelLoad r;
  const bool read = (r = file.Records(kFaces, level.faces)) && (r = file.Records(kTextures, level.textures)) &&
                    (r = file.Records(kNodes, level.nodes)) && (r = file.Records(kLeaves, level.leaves)) &&
                    (r = file.Records(kLeafFaces, level.leafFaces)) && (r = file.Records(kPlanes, level.planes)) &&
                    (r = ReadVisibility(file, level)) && (r = file.Records(kLeafBrushes, level.leafBrushes)) &&
                    (r = file.Records(kBrushes, level.brushes)) && (r = file.Records(kBrushSides, level.brushSides));
  if (!read) return r;
  for (Q3BSP_LEAF& l : level.leaves) {
    ConvertInts(l.minimum, kind);
    ConvertInts(l.maximum, kind);
  }
  for (Q3BSP_PLANE& p : level.planes) ConvertFloats(p.normal, kind);
  if (kind == LoadKind::kCollision) {
    for (Q3BSP_NODE& n : level.nodes) {
      ConvertInts(n.minimum, kind);
      ConvertInts(n.maximum, kind);
    }
  } else if (r = ReadEntityText(bytes, level.entityText); !r) {
    return r;
  }
  if (!IsSoundTree(level.nodes)) return Failed(LevelStatus::kTreeUnsound, kNodes);
  DeriveWalkData(level, kind);
  return {};
}

LevelLoad LoadLevelFile(const char* path, LoadKind kind, Level& out, bool patches, const Q3BSP_INFO* info) {
  LevelLoad result;
  {
    // The image goes as soon as the lumps are copied out of it.
    const auto image = ReadFileImage(path);
    if (!image) return Failed(LevelStatus::kNotRead);
    result = ParseLevel(*image, kind, out, info);
  }
  if (result && patches && !PatchesFit(out)) return Failed(LevelStatus::kPatchesTooLarge, kFaces);
  return result;
}

LevelLoad ReadEntityText(std::span<const uint8_t> bytes, std::vector<char>& text) {
  LumpTable file(bytes);
  std::span<const uint8_t> b;
  if (LevelLoad r = file.ReadHeader(); !r) return r;
  if (LevelLoad r = file.Bytes(kEntities, b); !r) return r;
  const auto* chars = reinterpret_cast<const char*>(b.data());
  const void* nul = std::memchr(chars, 0, b.size());
  text.assign(chars, nul ? static_cast<const char*>(nul) : chars + b.size());
  return {};
}

}  // namespace zarn::q3
