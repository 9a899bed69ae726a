// Building: the single-leaf tree, straddling triangles, corners on a dividing plane, the root
// cube, node numbering and the leaf table handed out by Draw_OctreeFill.
#include <gtest/gtest.h>

#include <vector>

#include "octree/octree.h"
#include "mathlib/octree/octree_fixture.h"

namespace {

using zarn::testing::Build;
using zarn::testing::Built;
using zarn::testing::FloorGrid;
using zarn::testing::V;

struct Filled {
  std::vector<OCTREE_LEAF_RANGE> table = std::vector<OCTREE_LEAF_RANGE>(5000, {-1, -1});
  std::vector<ZARN_VERTEX2> vertices = std::vector<ZARN_VERTEX2>(600);
  int vertexCount = -1, leafCount = -1;
};

Filled Fill() {
  Filled f;
  EXPECT_EQ(Draw_OctreeFill(0, f.table.data(), f.vertices.data(), &f.vertexCount, &f.leafCount), 0);
  return f;
}

bool SamePosition(const ZARN_VERTEX2& a, const ZARN_VERTEX2& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(OctreeBuild, SmallMeshOrDepthZeroIsOneLeaf) {
  auto mesh = FloorGrid(4, 10);  // 32 triangles
  struct {
    int maxTriangles, maxDepth;
  } cases[] = {{1, 0}, {32, 5}, {100, 5}};
  for (auto c : cases) {
    const Built b = Build(mesh, c.maxTriangles, c.maxDepth);
    ASSERT_GE(b.handle, 0);
    EXPECT_EQ(b.leaves, 1);
    EXPECT_EQ(b.nodes, 1);
    EXPECT_EQ(b.vertices, 96);
    const Filled f = Fill();
    EXPECT_EQ(f.leafCount, 1);
    EXPECT_EQ(f.vertexCount, 96);
    EXPECT_EQ(f.table[0].firstVertex, 0);
    EXPECT_EQ(f.table[0].vertexCount, 96);
    EXPECT_EQ(f.table[1].firstVertex, -1);  // nothing beyond the build's nodes is written
    for (int i = 0; i < 96; ++i) EXPECT_TRUE(SamePosition(f.vertices[i], mesh[i]));
    Free_Octree(b.handle);
  }
}

TEST(OctreeBuild, StraddlingTriangleIsStoredInBothChildren) {
  // One triangle in the +++ octant, its mirror in ---, and one with corners in both.
  std::vector<ZARN_VERTEX2> mesh = {V(5, 5, 5),    V(6, 5, 5),    V(5, 6, 5),
                                    V(-5, -5, -5), V(-6, -5, -5), V(-5, -6, -5),
                                    V(4, 4, 4),    V(-4, -4, -4), V(4, 4, 3)};
  const Built b = Build(mesh, 1, 1);
  ASSERT_GE(b.handle, 0);
  EXPECT_EQ(b.nodes, 3);  // the root, octant 3 (id 1), octant 5 (id 2)
  EXPECT_EQ(b.leaves, 2);
  EXPECT_EQ(b.vertices, 12);
  std::vector<ZARN_VERTEX2> out(6);
  int count = 0;
  ASSERT_EQ(Get_OctreeNodeVERT(b.handle, 1, out.data(), &count), 6);
  EXPECT_TRUE(SamePosition(out[0], mesh[0]));  // input order kept: the +++ triangle first
  EXPECT_TRUE(SamePosition(out[3], mesh[6]));
  ASSERT_EQ(Get_OctreeNodeVERT(b.handle, 2, out.data(), &count), 6);
  EXPECT_TRUE(SamePosition(out[0], mesh[3]));
  EXPECT_TRUE(SamePosition(out[3], mesh[6]));
  Free_Octree(b.handle);
}

TEST(OctreeBuild, CornerOnTheCentrePlaneMarksBothSides) {
  // The mean is exactly 0; each triangle has one corner on the plane x = 0.
  std::vector<ZARN_VERTEX2> mesh = {V(0, 5, 5),  V(4, 5, 5),   V(4, 6, 5),
                                    V(0, -5, -5), V(-4, -5, -5), V(-4, -6, -5)};
  const Built b = Build(mesh, 1, 1);
  ASSERT_GE(b.handle, 0);
  EXPECT_EQ(b.nodes, 5);
  EXPECT_EQ(b.leaves, 4);
  EXPECT_EQ(b.vertices, 12);
  // Ids in creation order: root, then octants 0 and 3 (first triangle), 5 and 6 (second).
  const Filled f = Fill();
  EXPECT_EQ(f.leafCount, 4);
  EXPECT_EQ(f.vertexCount, 12);
  const OCTREE_LEAF_RANGE expected[] = {{0, 0}, {0, 3}, {3, 3}, {6, 3}, {9, 3}};
  for (int id = 0; id < 5; ++id) {
    EXPECT_EQ(f.table[id].firstVertex, expected[id].firstVertex) << id;
    EXPECT_EQ(f.table[id].vertexCount, expected[id].vertexCount) << id;
  }
  EXPECT_TRUE(SamePosition(f.vertices[0], mesh[0]));
  EXPECT_TRUE(SamePosition(f.vertices[6], mesh[3]));
  Free_Octree(b.handle);
}

TEST(OctreeBuild, LeafTablesAreHandedOutOnceAndReplacedByTheNextBuild) {
  auto small = FloorGrid(2, 5);
  auto other = FloorGrid(3, 5);
  const Built a = Build(small, 100, 0);
  const Built b = Build(other, 100, 0);
  Filled f = Fill();
  EXPECT_EQ(f.vertexCount, b.vertices);  // the last build's
  f = Fill();
  EXPECT_EQ(f.vertexCount, 0);
  EXPECT_EQ(f.leafCount, 0);
  // The trees themselves stay usable after their tables were handed out.
  FRUSTUM all = zarn::testing::BoxFrustum({-100, -100, -100}, {100, 100, 100});
  int visible = -1;
  EXPECT_EQ(Draw_Octree2(a.handle, &all, 0, &visible), 1);
  Free_Octree(a.handle);
  Free_Octree(b.handle);
}

TEST(OctreeBuild, PolygonsBuildTheSameTreeAsTheirCorners) {
  auto mesh = FloorGrid(6, 10);
  std::vector<POLYGON> polygons(mesh.size() / 3);
  for (std::size_t k = 0; k < polygons.size(); ++k) {
    for (int i = 0; i < 3; ++i) polygons[k].v[i] = mesh[3 * k + i];
  }
  const Built fromVertices = Build(mesh, 4, 3);
  int leaves = -1, vertices = -1;
  const int handle = Init_Octree(polygons.data(), static_cast<int>(polygons.size()), 4, 3, &leaves,
                                 &vertices);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(leaves, fromVertices.leaves);
  EXPECT_EQ(vertices, fromVertices.vertices);
  EXPECT_GT(leaves, 1);
  Free_Octree(handle);
  Free_Octree(fromVertices.handle);
}

TEST(OctreeBuild, TrailingIncompleteTripleIsIgnored) {
  auto mesh = FloorGrid(1, 10);  // 6 vertices
  mesh.push_back(V(1000, 1000, 1000));
  int leaves = -1, vertices = -1, nodes = -1;
  const int handle = Init_OctreeVERT2(mesh.data(), 7, 100, 0, &leaves, &vertices, &nodes);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(vertices, 6);
  Free_Octree(handle);
}

TEST(OctreeRootCube, WidthIsTwiceTheLargestTruncatedHalfExtent) {
  struct Case {
    const char* name;
    std::vector<ZARN_VERTEX2> vertices;
    float width;
  } cases[] = {
      {"x spans -10.7 .. 10.7 (cut to 10)",
       {V(-10.7f, 0, 0), V(10.7f, 1, 0), V(0, -1, 2), V(0, 0, -2)},
       20.0f},
      {"flat in x and y: the tie keeps the larger extent",
       {V(-10, -10, 0), V(10, -10, 0), V(10, 10, 0), V(-10, 10, 0)},
       20.0f},
      {"tall in y", {V(0, -30, 0), V(1, 30, 0), V(0, 0, 1)}, 60.0f},
      {"smaller than one unit", {V(-0.4f, 0, 0), V(0.4f, 0, 0), V(0, 0.3f, 0)}, 0.0f},
      {"nothing", {}, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zarn::octree::RootCube(c.vertices).width, c.width) << c.name;
  }
}

TEST(OctreeRootCube, VerticesBeyondTheTruncatedCubeAreNotReachedByPointWalks) {
  // The floor spans x in [-10.7, 10.7]; the root cube only [-10, 10].
  std::vector<ZARN_VERTEX2> mesh = {V(-10.7f, 0, -10), V(10.7f, 0, -10), V(-10.7f, 0, 10),
                                    V(10.7f, 0, -10),  V(10.7f, 0, 10),  V(-10.7f, 0, 10)};
  const Built b = Build(mesh, 100, 0);
  ASSERT_GE(b.handle, 0);
  VECTOR inside{9.5f, 0.5f, 0}, beyond{10.4f, 0.5f, 0};
  int tested = -1;
  EXPECT_EQ(Octree_CollisionSphere(b.handle, &inside, 1, &tested), 1);
  EXPECT_EQ(tested, 2);
  EXPECT_EQ(Octree_CollisionSphere(b.handle, &beyond, 1, &tested), 0);
  EXPECT_EQ(tested, 0);
  Free_Octree(b.handle);
}

}  // namespace
