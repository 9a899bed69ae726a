// A plain triangle octree: a node is split into eight equal cubes while it holds more than a
// maximum number of triangles and the depth limit allows it; a triangle goes into every child
// cube that holds at least one of its corners (a corner on a dividing plane counts for both
// sides). Leaves keep their triangles as ZARN_VERTEX2 lists.
//
// Nodes are numbered in creation order, which is depth-first with children in octant order
// 0-7, so the nodes of a subtree are the consecutive ids [id, subtreeEnd). Walks are linear scans
// that jump to subtreeEnd to skip a subtree: no recursion, whatever the depth.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "ZarnMathLIB/octree.h"
#include "core/vec.h"

namespace zarn::octree {

// The fixed capacities of one build and of the tree table.
inline constexpr int kMaxTrees = 150;
inline constexpr int kMaxNodes = 5000;
inline constexpr int kMaxLeafVertices = 500000;

struct Node {
  VECTOR centre;
  float width;             // edge length of the node's cube
  std::int32_t subtreeEnd; // first id after this node's subtree
  std::int32_t firstVertex;    // leaves: index of the first vertex in the tree's vertex list
  std::int32_t triangleCount;  // leaves: triangles stored
  bool subdivided;
};

// Every leaf's triangles, leaf after leaf in creation order. Shared by the tree and the
// library-wide leaf vertex buffer of the most recent build, which is handed out once and dropped.
struct VertexStore {
  std::vector<ZARN_VERTEX2> vertices;
};

struct Tree {
  std::vector<Node> nodes;  // indexed by id
  std::shared_ptr<const VertexStore> store;
  std::vector<OCTREE_LEAF_RANGE> leafTable;  // indexed by id; inner nodes (0, 0)
  int leafCount = 0;

  std::span<const ZARN_VERTEX2> LeafVertices(const Node& n) const noexcept {
    return {store->vertices.data() + n.firstVertex, static_cast<std::size_t>(n.triangleCount) * 3};
  }
};

enum class BuildResult { kBuilt, kTooManyNodes, kTooManyLeafVertices };

// Builds over the triangles 3k, 3k+1, 3k+2 of the list (a trailing incomplete triple is
// ignored). A build that would create more than kMaxNodes nodes or store more than
// kMaxLeafVertices leaf vertices is abandoned as soon as that is certain and *tree is left as it
// was. Throws std::bad_alloc when memory runs out.
BuildResult Build(std::span<const ZARN_VERTEX2> vertices, int maxTriangles, int maxDepth,
                  Tree* tree);

// The root cube: centre = mean of the vertex positions (0 for none); width = twice the largest
// per-axis half-extent, where a half-extent is the largest |trunc(v - centre)| on that axis
// (the differences are cut to whole units toward zero).
struct Cube {
  VECTOR centre;
  float width;
};
Cube RootCube(std::span<const ZARN_VERTEX2> vertices) noexcept;

// The child cube of octant o (0-7): centre +- width / 4 per axis, width / 2.
Cube ChildCube(const Cube& parent, int octant) noexcept;

// centre - width/2 <= p <= centre + width/2 on every axis.
bool InCube(const Node& n, VECTOR p) noexcept;

}  // namespace zarn::octree
