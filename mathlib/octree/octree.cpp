#include "octree/octree.h"

#include <algorithm>
#include <cmath>

namespace zarn::octree {
namespace {

// Sign of each octant's offset from the parent centre.
constexpr float kSignX[8] = {-1, -1, +1, +1, -1, -1, +1, +1};
constexpr float kSignY[8] = {+1, +1, +1, +1, -1, -1, -1, -1};
constexpr float kSignZ[8] = {+1, -1, -1, +1, +1, -1, -1, +1};

// Octants whose cube holds the point (a bit per octant); a point on a dividing plane belongs to
// both sides.
std::uint8_t OctantsOf(const ZARN_VERTEX2& v, VECTOR m) noexcept {
  const bool xMinus = v.x <= m.x, xPlus = m.x <= v.x;
  const bool yMinus = v.y <= m.y, yPlus = m.y <= v.y;
  const bool zMinus = v.z <= m.z, zPlus = m.z <= v.z;
  std::uint8_t bits = 0;
  for (int o = 0; o < 8; ++o) {
    const bool x = kSignX[o] < 0 ? xMinus : xPlus;
    const bool y = kSignY[o] < 0 ? yMinus : yPlus;
    const bool z = kSignZ[o] < 0 ? zMinus : zPlus;
    if (x && y && z) bits = static_cast<std::uint8_t>(bits | (1u << o));
  }
  return bits;
}

// A node still to be created: its triangles (indices into the input, ascending) and its cube.
struct Pending {
  std::vector<std::uint32_t> triangles;
  Cube cube;
  int depth;
  std::int32_t parent;
};

}  // namespace

Cube RootCube(std::span<const ZARN_VERTEX2> vertices) noexcept {
  if (vertices.empty()) return {{0.0f, 0.0f, 0.0f}, 0.0f};
  double sx = 0.0, sy = 0.0, sz = 0.0;
  for (const ZARN_VERTEX2& v : vertices) {
    sx += v.x;
    sy += v.y;
    sz += v.z;
  }
  const double n = static_cast<double>(vertices.size());
  const VECTOR c{static_cast<float>(sx / n), static_cast<float>(sy / n),
                 static_cast<float>(sz / n)};
  float hx = 0.0f, hy = 0.0f, hz = 0.0f;
  for (const ZARN_VERTEX2& v : vertices) {
    hx = std::max(hx, std::fabs(std::trunc(v.x - c.x)));
    hy = std::max(hy, std::fabs(std::trunc(v.y - c.y)));
    hz = std::max(hz, std::fabs(std::trunc(v.z - c.z)));
  }
  // The largest half-extent sizes the cube, so the cube spans the mesh on every axis (up to the
  // truncation to whole units).
  return {c, 2.0f * std::max({hx, hy, hz})};
}

Cube ChildCube(const Cube& parent, int octant) noexcept {
  const float q = parent.width / 4.0f;
  return {{parent.centre.x + kSignX[octant] * q, parent.centre.y + kSignY[octant] * q,
           parent.centre.z + kSignZ[octant] * q},
          parent.width / 2.0f};
}

bool InCube(const Node& n, VECTOR p) noexcept {
  const float h = n.width / 2.0f;
  return n.centre.x - h <= p.x && p.x <= n.centre.x + h && n.centre.y - h <= p.y &&
         p.y <= n.centre.y + h && n.centre.z - h <= p.z && p.z <= n.centre.z + h;
}

BuildResult Build(std::span<const ZARN_VERTEX2> input, int maxTriangles, int maxDepth,
                  Tree* tree) {
  const std::span<const ZARN_VERTEX2> vertices = input.first(input.size() / 3 * 3);
  const std::size_t triangleTotal = vertices.size() / 3;
  // Every triangle reaches at least one leaf, so the input alone can rule a build out.
  if (vertices.size() > static_cast<std::size_t>(kMaxLeafVertices)) {
    return BuildResult::kTooManyLeafVertices;
  }

  std::vector<Node> nodes;
  std::vector<std::int32_t> parents;
  std::vector<OCTREE_LEAF_RANGE> leafTable;
  // The leaves' triangles as input indices, leaf after leaf; the vertices are copied once at the
  // end into a store of exactly the final size, which keeps the build's peak memory low.
  std::vector<std::uint32_t> leafTriangles;
  leafTriangles.reserve(triangleTotal);
  int leafCount = 0;

  std::vector<Pending> stack;
  {
    Pending root{{}, RootCube(vertices), 0, -1};
    root.triangles.resize(triangleTotal);
    for (std::size_t t = 0; t < triangleTotal; ++t) root.triangles[t] = static_cast<std::uint32_t>(t);
    stack.push_back(std::move(root));
  }
  // Triangles waiting on the stack: each will be stored in at least one leaf of its subtree, and
  // pending subtrees are disjoint, so stored + 3 x pending bounds the final vertex total.
  std::size_t pendingTriangles = triangleTotal;
  std::vector<std::uint8_t> marks;
  std::vector<std::uint32_t> children[8];

  while (!stack.empty()) {
    Pending p = std::move(stack.back());
    stack.pop_back();
    pendingTriangles -= p.triangles.size();
    if (nodes.size() >= static_cast<std::size_t>(kMaxNodes)) return BuildResult::kTooManyNodes;

    const auto id = static_cast<std::int32_t>(nodes.size());
    Node node{p.cube.centre, p.cube.width, id + 1, 0, 0, false};
    const std::size_t count = p.triangles.size();
    // Compared in 64 bits: a negative maximum subdivides even an empty node.
    const bool split = static_cast<long long>(count) > maxTriangles && p.depth < maxDepth;
    if (split) {
      node.subdivided = true;
      marks.assign(count, 0);
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t first = static_cast<std::size_t>(p.triangles[i]) * 3;
        marks[i] = static_cast<std::uint8_t>(OctantsOf(vertices[first], p.cube.centre) |
                                             OctantsOf(vertices[first + 1], p.cube.centre) |
                                             OctantsOf(vertices[first + 2], p.cube.centre));
      }
      for (int o = 0; o < 8; ++o) {
        children[o].clear();
        for (std::size_t i = 0; i < count; ++i) {
          if (marks[i] & (1u << o)) children[o].push_back(p.triangles[i]);
        }
      }
      // Pushed in reverse so that octant 0 is created (and numbered) first.
      for (int o = 7; o >= 0; --o) {
        if (children[o].empty()) continue;
        pendingTriangles += children[o].size();
        stack.push_back({std::move(children[o]), ChildCube(p.cube, o), p.depth + 1, id});
      }
    } else {
      node.firstVertex = static_cast<std::int32_t>(leafTriangles.size() * 3);
      node.triangleCount = static_cast<std::int32_t>(count);
      leafTriangles.insert(leafTriangles.end(), p.triangles.begin(), p.triangles.end());
      ++leafCount;
    }
    nodes.push_back(node);
    parents.push_back(p.parent);
    leafTable.push_back(split ? OCTREE_LEAF_RANGE{0, 0}
                              : OCTREE_LEAF_RANGE{node.firstVertex,
                                                  static_cast<std::int32_t>(count * 3)});
    // Every pending entry becomes a node; refuse as soon as the limits are certain to be passed.
    if (nodes.size() + stack.size() > static_cast<std::size_t>(kMaxNodes)) {
      return BuildResult::kTooManyNodes;
    }
    if (3 * (leafTriangles.size() + pendingTriangles) > static_cast<std::size_t>(kMaxLeafVertices)) {
      return BuildResult::kTooManyLeafVertices;
    }
  }

  // Subtree ends: descendants carry higher ids than their ancestors, so one pass from the last
  // id down hands each finished end to the parent.
  for (std::size_t i = nodes.size(); i-- > 1;) {
    Node& parent = nodes[static_cast<std::size_t>(parents[i])];
    parent.subtreeEnd = std::max(parent.subtreeEnd, nodes[i].subtreeEnd);
  }

  std::shared_ptr<VertexStore> store = std::make_shared<VertexStore>();
  store->vertices.resize(leafTriangles.size() * 3);
  ZARN_VERTEX2* out = store->vertices.data();
  for (std::uint32_t t : leafTriangles) {
    out = std::copy_n(vertices.begin() + static_cast<std::ptrdiff_t>(t) * 3, 3, out);
  }

  tree->nodes = std::move(nodes);
  tree->store = std::move(store);
  tree->leafTable = std::move(leafTable);
  tree->leafCount = leafCount;
  return BuildResult::kBuilt;
}

}  // namespace zarn::octree
