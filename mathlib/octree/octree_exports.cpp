// Octree exports: thin adapters over the build, the handle table and the two walks.
#include <algorithm>
#include <vector>

#include "octree/octree.h"
#include "octree/octree_table.h"
#include "octree/octree_walks.h"
#include "collision/mesh_queries.h"
#include "collision/swept.h"
#include "collision/triangle.h"
#include "core/export.h"

namespace {

using zarn::octree::Node;
using zarn::octree::Tree;

void Put(int* out, int value) {
  if (out) *out = value;
}

int BuildTree(std::span<const ZARN_VERTEX2> vertices, int maxTriangles, int maxDepth,
              int* outLeafCount, int* outVertexCount, int* outNodeCount) noexcept {
  if (!zarn::octree::HandleAvailable()) return -1;
  try {
    std::shared_ptr<Tree> tree = std::make_shared<Tree>();
    if (zarn::octree::Build(vertices, maxTriangles, maxDepth, tree.get()) !=
        zarn::octree::BuildResult::kBuilt) {
      return -1;
    }
    const int leaves = tree->leafCount;
    const auto stored = static_cast<int>(tree->store->vertices.size());
    const auto nodes = static_cast<int>(tree->nodes.size());
    const int handle = zarn::octree::AddTree(std::move(tree));
    if (handle < 0) return -1;
    Put(outLeafCount, leaves);
    Put(outVertexCount, stored);
    Put(outNodeCount, nodes);
    return handle;
  } catch (...) {
    return -1;
  }
}

template <class Action>
int DrawWalk(int handle, const FRUSTUM* frustum, int* outVisibleLeaves, Action&& action) {
  const std::shared_ptr<const Tree> tree = zarn::octree::FindTree(handle);
  if (!tree || !frustum) return -1;
  const int visible = zarn::octree::VisibleLeaves(*tree, *frustum, [&](const Node& n) {
    if (n.triangleCount > 0) action(*tree, n);
  });
  Put(outVisibleLeaves, visible);
  return visible;
}

}  // namespace

ZARN_EXPORT int ZARN_CALL Init_Octree(POLYGON* polygons, int polygonCount, int maxTriangles,
                                      int maxDepth, int* outLeafCount, int* outVertexCount) {
  const std::size_t count = zarn::CountOf(polygonCount);
  if (count > static_cast<std::size_t>(zarn::octree::kMaxLeafVertices) / 3) return -1;
  try {
    std::vector<ZARN_VERTEX2> corners;
    corners.reserve(count * 3);
    for (std::size_t k = 0; k < count; ++k) {
      corners.insert(corners.end(), polygons[k].v, polygons[k].v + 3);
    }
    return BuildTree(corners, maxTriangles, maxDepth, outLeafCount, outVertexCount, nullptr);
  } catch (...) {
    return -1;
  }
}

ZARN_EXPORT int ZARN_CALL Init_OctreeVERT2(ZARN_VERTEX2* vertices, int vertexCount,
                                           int maxTriangles, int maxDepth, int* outLeafCount,
                                           int* outVertexCount, int* outNodeCount) {
  return BuildTree({vertices, zarn::CountOf(vertexCount)}, maxTriangles, maxDepth, outLeafCount,
                   outVertexCount, outNodeCount);
}

ZARN_EXPORT int ZARN_CALL Draw_Octree(int tree, FRUSTUM* frustum, ZarnOctreeLeafProc* proc,
                                      int* outVisibleLeaves) {
  const ZarnOctreeLeafProc routine = proc ? *proc : nullptr;
  return DrawWalk(tree, frustum, outVisibleLeaves, [&](const Tree& t, const Node& n) {
    if (routine) routine(t.LeafVertices(n).data(), n.triangleCount * 3);
  });
}

ZARN_EXPORT int ZARN_CALL Draw_SimpleOctree(int tree, FRUSTUM* frustum, ZarnOctreeNodeProc* proc,
                                            int* outVisibleLeaves) {
  const ZarnOctreeNodeProc routine = proc ? *proc : nullptr;
  return DrawWalk(tree, frustum, outVisibleLeaves, [&](const Tree& t, const Node& n) {
    if (routine) routine(static_cast<int32_t>(&n - t.nodes.data()));
  });
}

ZARN_EXPORT int ZARN_CALL Draw_Octree2(int tree, FRUSTUM* frustum, int32_t /*ignored*/,
                                       int* outVisibleLeaves) {
  return DrawWalk(tree, frustum, outVisibleLeaves, [](const Tree&, const Node&) {});
}

ZARN_EXPORT int ZARN_CALL Draw_OctreeVERT(int tree, FRUSTUM* frustum, ZARN_VERTEX2* out,
                                          int* outVertexCount, int* outVisibleLeaves) {
  int written = 0;
  const int visible = DrawWalk(tree, frustum, outVisibleLeaves, [&](const Tree& t, const Node& n) {
    const std::span<const ZARN_VERTEX2> leaf = t.LeafVertices(n);
    if (out) std::copy(leaf.begin(), leaf.end(), out + written);
    written += static_cast<int>(leaf.size());
  });
  if (visible >= 0) Put(outVertexCount, written);
  return visible;
}

ZARN_EXPORT int ZARN_CALL Draw_OctreeFill(int /*tree*/, OCTREE_LEAF_RANGE* outLeafTable,
                                          ZARN_VERTEX2* outVertices, int* outVertexCount,
                                          int* outLeafCount) {
  const zarn::octree::LastBuild last = zarn::octree::TakeLastBuild();
  if (!last.held) {
    Put(outVertexCount, 0);
    Put(outLeafCount, 0);
    return 0;
  }
  std::copy(last.leafTable.begin(), last.leafTable.end(), outLeafTable);
  std::copy(last.store->vertices.begin(), last.store->vertices.end(), outVertices);
  Put(outVertexCount, static_cast<int>(last.store->vertices.size()));
  Put(outLeafCount, last.leafCount);
  return 0;
}

ZARN_EXPORT int ZARN_CALL Get_OctreeNodeVERT(int tree, int nodeId, ZARN_VERTEX2* out,
                                             int* outVertexCount) {
  const std::shared_ptr<const Tree> t = zarn::octree::FindTree(tree);
  if (!t || !outVertexCount) return -1;
  if (nodeId >= 0 && static_cast<std::size_t>(nodeId) < t->nodes.size()) {
    const Node& n = t->nodes[static_cast<std::size_t>(nodeId)];
    if (!n.subdivided && n.triangleCount > 0) {
      const std::span<const ZARN_VERTEX2> leaf = t->LeafVertices(n);
      std::copy(leaf.begin(), leaf.end(), out);
      *outVertexCount = static_cast<int>(leaf.size());
    }
  }
  return *outVertexCount;
}

ZARN_EXPORT int ZARN_CALL Free_Octree(int tree) {
  return zarn::octree::ReleaseTree(tree) ? 1 : 0;
}

ZARN_EXPORT int ZARN_CALL Octree_CollisionSphere(int tree, VECTOR* centre, float radius,
                                                 int* outTrianglesTested) {
  const std::shared_ptr<const Tree> t = zarn::octree::FindTree(tree);
  if (!t) return 0;
  int tested = 0;
  const bool hit = zarn::octree::LeavesHolding(*t, *centre, &tested, [&](const Node& n) {
    VECTOR pushed;
    return zarn::SphereMeshPush(&pushed, *centre, t->LeafVertices(n), radius);
  });
  Put(outTrianglesTested, tested);
  return hit ? 1 : 0;
}

ZARN_EXPORT int ZARN_CALL Octree_CollisionEllipsoid(int tree, VECTOR* position, VECTOR* radii,
                                                    VECTOR* velocity, int* outTrianglesTested) {
  const std::shared_ptr<const Tree> t = zarn::octree::FindTree(tree);
  if (!t) return 0;
  const VECTOR probe{position->x + radii->x, position->y + radii->y, position->z + radii->z};
  int tested = 0;
  const bool hit = zarn::octree::LeavesHolding(*t, probe, &tested, [&](const Node& n) {
    return zarn::swept::EllipsoidStop(*position, *radii, *velocity, t->LeafVertices(n));
  });
  Put(outTrianglesTested, tested);
  return hit ? 1 : 0;
}

ZARN_EXPORT int ZARN_CALL Octree_CollisionSphereSliding(int tree, VECTOR* centre, float radius,
                                                        VECTOR* out, int* outTrianglesTested) {
  const std::shared_ptr<const Tree> t = zarn::octree::FindTree(tree);
  if (!t) return 0;
  COLLISION_STATE state{};
  state.position = *centre;
  state.radii = {radius, radius, radius};
  VECTOR result = *centre;
  int tested = 0;
  zarn::octree::LeavesHolding(*t, *centre, &tested, [&](const Node& n) {
    zarn::SphereWalkPushing(&result, &state, zarn::Vertex2Triangles(t->LeafVertices(n)));
    return false;  // every leaf holding the centre takes its turn
  });
  *out = result;
  Put(outTrianglesTested, tested);
  return state.hitFound;
}
