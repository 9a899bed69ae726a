// Shadow volume edges, the four shadow exports and polygon culling.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "effects/shadow_volume.h"
#include "support/messages.h"
#include "test_support.h"

namespace {

ZARN_VERTEX V(float x, float y, float z) { return {x, y, z, 0, 0, 0, 0, 0}; }

// Facing the light (0, 1, 0): (v2 - v0) x (v1 - v0) . L >= 0.
std::vector<ZARN_VERTEX> Facing() { return {V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)}; }

TEST(ShadowEdges, AddRemovesEqualEdgesInEitherDirection) {
  struct Step {
    int a, b, count;
  };
  uint16_t edges[16] = {};
  int count = 0;
  const Step steps[] = {{1, 2, 1}, {2, 1, 0}, {1, 2, 1}, {3, 4, 2}, {5, 6, 3},
                        {2, 1, 2},  // (1, 2) removed: the last edge (5, 6) takes its place
                        {65537, 5, 3}};
  for (const Step& s : steps) {
    Zarn_AddEdge(edges, &count, s.a, s.b);
    ASSERT_EQ(count, s.count) << s.a << "," << s.b;
  }
  EXPECT_EQ(edges[0], 5);
  EXPECT_EQ(edges[1], 6);
  EXPECT_EQ(edges[2], 3);
  EXPECT_EQ(edges[4], 1);  // 65537 is vertex 1 as a 16-bit number
  Zarn_AddEdge(edges, &count, 6, 5);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(edges[0], 1);  // the last edge moved into the freed first place

  int negative = -1;
  Zarn_AddEdge(edges, &negative, 7, 8);
  EXPECT_EQ(negative, -1);
}

TEST(ShadowEdges, IndexedListMatchesTheLinearSearch) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> vertex(0, 40);
  zarn::SilhouetteEdges indexed(3000);
  std::vector<zarn::ShadowEdge> linear(3000);
  int count = 0;
  for (int i = 0; i < 3000; ++i) {
    const auto a = static_cast<uint16_t>(vertex(rng)), b = static_cast<uint16_t>(vertex(rng));
    indexed.Add(a, b);
    zarn::AddEdge(linear.data(), count, a, b);
    ASSERT_EQ(static_cast<int>(indexed.edges().size()), count);
  }
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(indexed.edges()[i].a, linear[i].a);
    EXPECT_EQ(indexed.edges()[i].b, linear[i].b);
  }
}

TEST(ShadowVolume, SingleTriangleAndSharedEdge) {
  const VECTOR up{0, 1, 0}, down{0, -1, 0};
  std::vector<VECTOR> vol(64);
  int count = -1;
  auto tri = Facing();
  EXPECT_EQ(GetShadowVERTEX(tri.data(), 3, &up, vol.data(), &count), 18);
  EXPECT_EQ(count, 18);
  EXPECT_EQ(GetShadowVERTEX(tri.data(), 3, &down, vol.data(), &count), 0);
  EXPECT_EQ(count, 0);

  // Quad of two facing triangles sharing (1,0,0)-(0,0,1). Edges are compared by vertex number:
  // consecutive triples never share numbers, so nothing cancels there; with an index list the
  // shared edge cancels.
  std::vector<ZARN_VERTEX> quad = {V(0, 0, 0), V(1, 0, 0), V(0, 0, 1),
                                   V(1, 0, 0), V(1, 0, 1), V(0, 0, 1)};
  EXPECT_EQ(GetShadowVERTEX2ex(quad.data(), 6, &up, vol.data(), &count), 36);
  const uint16_t idx[6] = {0, 1, 2, 1, 3, 2};
  std::vector<ZARN_VERTEX> shared = {V(0, 0, 0), V(1, 0, 0), V(0, 0, 1), V(1, 0, 1)};
  EXPECT_EQ(GetShadowVERTEX2(shared.data(), idx, 0, 2, &up, vol.data(), 0), 24);
  // Only whole triangles are read.
  quad.resize(4);
  EXPECT_EQ(GetShadowVERTEX2ex(quad.data(), 4, &up, vol.data(), &count), 18);
}

TEST(ShadowVolume, PushDistanceAndQuadLayout) {
  const VECTOR up{0, 1, 0};
  auto tri = Facing();
  std::vector<ZARN_VERTEX2> tri2(3);
  for (int k = 0; k < 3; ++k) tri2[k] = {tri[k].x, tri[k].y, tri[k].z, 0, 0, 0, 0, 0, 0, 0};
  const uint16_t idx[3] = {0, 1, 2};
  struct Variant {
    const char* name;
    float push;
    int (*run)(const std::vector<ZARN_VERTEX>&, const std::vector<ZARN_VERTEX2>&,
               const uint16_t*, const VECTOR&, VECTOR*);
  };
  const Variant variants[] = {
      {"GetShadowVERTEX", 100,
       [](auto& v, auto&, auto*, const VECTOR& l, VECTOR* o) {
         int c;
         return GetShadowVERTEX(v.data(), 3, &l, o, &c);
       }},
      {"GetShadowVERTEX2", 10,
       [](auto& v, auto&, auto* i, const VECTOR& l, VECTOR* o) {
         return GetShadowVERTEX2(v.data(), i, 0, 1, &l, o, 0);
       }},
      {"GetShadowVERTEX2ex", 10,
       [](auto& v, auto&, auto*, const VECTOR& l, VECTOR* o) {
         int c;
         return GetShadowVERTEX2ex(v.data(), 3, &l, o, &c);
       }},
      {"GetShadowVERTEX2ex2", 10,
       [](auto&, auto& v2, auto*, const VECTOR& l, VECTOR* o) {
         int c;
         return GetShadowVERTEX2ex2(v2.data(), 3, &l, o, &c);
       }},
  };
  for (const Variant& v : variants) {
    std::vector<VECTOR> vol(18);
    ASSERT_EQ(v.run(tri, tri2, idx, up, vol.data()), 18) << v.name;
    // First edge (0, 1): va, vb, a', vb, b', a'.
    zarn_test::ExpectVec(vol[0], 0, 0, 0);
    zarn_test::ExpectVec(vol[1], 1, 0, 0);
    zarn_test::ExpectVec(vol[2], 0, -v.push, 0);
    zarn_test::ExpectVec(vol[3], 1, 0, 0);
    zarn_test::ExpectVec(vol[4], 1, -v.push, 0);
    zarn_test::ExpectVec(vol[5], 0, -v.push, 0);
  }
}

TEST(ShadowVolume, ZeroAreaTrianglesCountAsFacing) {
  const VECTOR down{0, -1, 0};
  std::vector<ZARN_VERTEX> flat = {V(1, 1, 1), V(1, 1, 1), V(1, 1, 1)};
  std::vector<VECTOR> vol(18);
  int count = -1;
  EXPECT_EQ(GetShadowVERTEX(flat.data(), 3, &down, vol.data(), &count), 18);
  EXPECT_EQ(GetShadowVERTEX2ex(flat.data(), 3, &down, vol.data(), &count), 18);
}

TEST(ShadowVolume, EdgeLimitShowsTheMessage) {
  // 3334 separate facing triangles: 10002 silhouette edges.
  std::vector<ZARN_VERTEX> mesh;
  for (int t = 0; t < 3334; ++t) {
    const float x = static_cast<float>(t * 2);
    mesh.push_back(V(x, 0, 0));
    mesh.push_back(V(x + 1, 0, 0));
    mesh.push_back(V(x, 0, 1));
  }
  const VECTOR up{0, 1, 0};
  std::vector<VECTOR> vol(mesh.size() * 6);
  zarn::test::MessageCapture capture;
  int count = 1234;
  EXPECT_EQ(GetShadowVERTEX(mesh.data(), static_cast<int>(mesh.size()), &up, vol.data(), &count), 0);
  EXPECT_EQ(count, 1234);
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].caption, "error");
  EXPECT_EQ(capture.messages()[0].text, "too many verts in mesh for shadow volume");
  // The unlimited variant takes the same mesh.
  EXPECT_EQ(GetShadowVERTEX2ex(mesh.data(), static_cast<int>(mesh.size()), &up, vol.data(), &count),
            10002 * 6);
  // 3333 triangles (9999 edges) are still accepted.
  EXPECT_EQ(GetShadowVERTEX(mesh.data(), 9999, &up, vol.data(), &count), 9999 * 6);
  EXPECT_EQ(capture.messages().size(), 1u);
}

TEST(ShadowVolume, MoreVerticesThanSixteenBitNumbersIsRefused) {
  std::vector<ZARN_VERTEX> mesh(65539, V(0, 0, 0));
  const VECTOR up{0, 1, 0};
  std::vector<VECTOR> vol(18);
  int count = 5;
  EXPECT_EQ(GetShadowVERTEX2ex(mesh.data(), 65539, &up, vol.data(), &count), 0);
  EXPECT_EQ(count, 0);
}

// Culling ---------------------------------------------------------------------------------------

std::vector<POLYGON*> g_seen;
void ZARN_CALL Record(POLYGON* p) { g_seen.push_back(p); }

POLYGON PolyAt(float x) {
  POLYGON p{};
  for (int k = 0; k < 3; ++k) {
    p.v[k].x = x + k * 0.1f;
    p.v[k].y = 0;
    p.v[k].z = 0;
  }
  return p;
}

// The slab -1 < x < 1 (the other planes always pass).
FRUSTUM XSlab() {
  FRUSTUM f{};
  f.planes[0] = {-1, 0, 0, 1};
  f.planes[1] = {1, 0, 0, 1};
  for (int i = 2; i < 6; ++i) f.planes[i] = {0, 0, 0, 1};
  return f;
}

TEST(PolygonCulling, ModesAndFrustumTest) {
  const FRUSTUM f = XSlab();
  POLYGON polys[3] = {PolyAt(0), PolyAt(5), PolyAt(-0.5f)};
  ZarnPolygonProc proc = &Record;

  struct Case {
    int mode, count;
    std::vector<int> want;
  };
  const Case cases[] = {{0, 3, {0, 1, 2}}, {1, 3, {0, 2}}, {7, 2, {0}}, {-1, 3, {}}, {1, 0, {}}};
  for (const Case& c : cases) {
    g_seen.clear();
    EXPECT_EQ(RenderZarnPoly(polys, c.count, &f, c.mode, &proc), c.mode);
    ASSERT_EQ(g_seen.size(), c.want.size()) << "mode " << c.mode;
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(g_seen[i], &polys[c.want[i]]);
  }
  g_seen.clear();
  EXPECT_EQ(RenderZarnPoly(polys, 3, nullptr, 0, &proc), 0);  // mode 0 needs no frustum
  EXPECT_EQ(g_seen.size(), 3u);
}

TEST(PolygonCulling, InfiniteCoordinateStillTestedCornerByCorner) {
  // The slab's planes are axis-aligned: 0 x infinity is not-a-number at the box's far corner, yet
  // the corners at y = 0 lie inside every plane, so the polygon is handed out.
  const FRUSTUM f = XSlab();
  POLYGON p = PolyAt(0);
  p.v[2].y = std::numeric_limits<float>::infinity();
  ZarnPolygonProc proc = &Record;
  g_seen.clear();
  RenderZarnPoly(&p, 1, &f, 1, &proc);
  EXPECT_EQ(g_seen.size(), 1u);
}

}  // namespace
