// A level built so that its leaves share one long brush list, as a compiler's output never is
// but a damaged or hostile file can be: a balanced tree of splits across x, every leaf listing
// every brush. A trace along x crosses every leaf, so a walk that clips a brush in each leaf
// that lists it does the brute-force work once per leaf. Shared by the level tests and the
// level benchmarks.
#pragma once

#include <cstdint>

#include "support/q3_test_level.h"

namespace q3test {

inline constexpr float kSharedLevelHalfWidth = 1024;  // the leaves split x in [-1024, 1024)

// `leafCount` must be a power of two. Brush i is a 16-unit box above the x axis (file y 100 to
// 116), except that `blockerEvery`-th brushes (when > 0) stand on the axis, so that rays along
// it are stopped.
inline BspFile SharedBrushListLevel(int32_t leafCount, int32_t brushCount, int32_t blockerEvery = 0) {
  BspFile f;
  TextureRecord solid{};
  solid.contents = 1;
  f.textures = {solid};
  const float step = 2 * kSharedLevelHalfWidth / static_cast<float>(brushCount);
  for (int32_t i = 0; i < brushCount; ++i) {
    const float x = -kSharedLevelHalfWidth + step * static_cast<float>(i);
    const bool blocks = blockerEvery > 0 && i % blockerEvery == blockerEvery - 1;
    const float lo[3] = {x, blocks ? -8.0f : 100.0f, -8}, hi[3] = {x + step * 0.5f, blocks ? 8.0f : 116.0f, 8};
    f.AddBoxBrush(lo, hi, 0);
  }
  for (int32_t i = 0; i < brushCount; ++i) f.leafBrushes.push_back(i);
  const int32_t box[3] = {static_cast<int32_t>(-kSharedLevelHalfWidth), -256, -256};
  const int32_t boxMax[3] = {static_cast<int32_t>(kSharedLevelHalfWidth), 256, 256};
  for (int32_t l = 0; l < leafCount; ++l) f.leaves.push_back(MakeLeaf(0, box, boxMax, 0, 0, 0, brushCount));
  // Node k splits the leaves [lo, hi) at their middle: front (larger x) first.
  struct Builder {
    BspFile& f;
    int32_t leafCount;
    int32_t Build(int32_t lo, int32_t hi) {
      if (hi - lo == 1) return -(lo + 1);
      const int32_t mid = (lo + hi) / 2;
      const int32_t index = static_cast<int32_t>(f.nodes.size());
      f.nodes.emplace_back();
      Q3BSP_NODE node{};
      node.plane = static_cast<int32_t>(f.planes.size());
      const float split = -kSharedLevelHalfWidth + 2 * kSharedLevelHalfWidth * static_cast<float>(mid) /
                                                       static_cast<float>(leafCount);
      f.planes.push_back({{1, 0, 0}, split});
      node.children[0] = Build(mid, hi);
      node.children[1] = Build(lo, mid);
      f.nodes[static_cast<size_t>(index)] = node;
      return index;
    }
  };
  Builder{f, leafCount}.Build(0, leafCount);
  f.hasVisibility = false;
  return f;
}

}  // namespace q3test
