// The two walks over a built tree: the visibility walk (nodes whose cube passes the frustum)
// and the point walk (nodes whose cube holds a point). Both scan the ids in order and jump over
// rejected subtrees, visiting the children of an entered node in octant order.
#pragma once

#include "octree/octree.h"
#include "geometry/frustum.h"

namespace zarn::octree {

// Calls leaf(node) for every visible leaf and returns how many leaves were visible.
template <class LeafAction>
int VisibleLeaves(const Tree& tree, const FRUSTUM& frustum, LeafAction&& leaf) {
  int visible = 0;
  std::size_t i = 0;
  while (i < tree.nodes.size()) {
    const Node& n = tree.nodes[i];
    if (!CubeInFrustum(frustum, n.centre.x, n.centre.y, n.centre.z, n.width / 2.0f)) {
      i = static_cast<std::size_t>(n.subtreeEnd);
      continue;
    }
    if (!n.subdivided) {
      ++visible;
      leaf(n);
    }
    ++i;  // an inner node's first child, or the node after a leaf
  }
  return visible;
}

// Calls leaf(node) for the leaves whose cube holds p, in walk order, until one returns true;
// adds each entered leaf's triangles to *tested. Returns whether some leaf returned true.
template <class LeafAction>
bool LeavesHolding(const Tree& tree, VECTOR p, int* tested, LeafAction&& leaf) {
  std::size_t i = 0;
  while (i < tree.nodes.size()) {
    const Node& n = tree.nodes[i];
    if (!InCube(n, p)) {
      i = static_cast<std::size_t>(n.subtreeEnd);
      continue;
    }
    if (!n.subdivided) {
      *tested += n.triangleCount;
      if (leaf(n)) return true;
    }
    ++i;
  }
  return false;
}

}  // namespace zarn::octree
