// Triangle and plane queries: the two inside tests, the hit-ahead rules of the ray forms, the
// closest-point tie rules and the polygon-record helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ZarnMathLIB.h"
#include "support/vector_expect.h"

namespace {

using zarn_test::ExpectVecNear;

VECTOR A{0, 0, 0}, B{4, 0, 0}, C{0, 4, 0};

TEST(TriangleQueries, NormalAndLinePlaneMeeting) {
  VECTOR a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, n{};
  CalculateNormal(&n, &a, &b, &c);
  ExpectVecNear(n, {0, 0, 1}, 0.0f);

  struct Case {
    VECTOR origin, dir;
    int meets;
    VECTOR out;
  } cases[] = {
      {{1, 1, 5}, {0, 0, -1}, 1, {1, 1, 0}},
      {{1, 1, 5}, {0, 0, 2}, 1, {1, 1, 0}},      // behind the origin still meets the line
      {{1, 1, 5}, {1, 0, 0}, 0, {1, 1, 5}},      // parallel: the origin
  };
  for (Case& c : cases) {
    VECTOR out{9, 9, 9};
    EXPECT_EQ(GetSPoint(&out, &A, &B, &C, &c.origin, &c.dir) & 0xFFFF, c.meets);
    ExpectVecNear(out, c.out, 1e-6f);
  }
}

TEST(TriangleQueries, InsideTestsAgree) {
  struct Case {
    VECTOR p;
    int inside;
    const char* what;
  } cases[] = {
      {{4.0f / 3, 4.0f / 3, 0}, 1, "centroid"},
      {{0.5f, 0.5f, 0}, 1, "near a corner"},
      {{3, 3, 0}, 0, "beyond edge bc"},
      {{2, -1, 0}, 0, "beyond edge ab"},
      {{-1, 2, 0}, 0, "beyond edge ca"},
      {{8, 8, 0}, 0, "far beyond bc"},
  };
  for (Case& c : cases) {
    EXPECT_EQ(TriangleMatch(&A, &B, &C, &c.p) & 0xFFFF, c.inside) << c.what;
    EXPECT_EQ(CheckPointInTriangle(&c.p, &A, &B, &C) & 0xFFFF, c.inside) << c.what;
  }
  // Degenerate input answers no without non-numbers.
  VECTOR p{1, 1, 0}, same{1, 1, 1};
  EXPECT_EQ(TriangleMatch(&same, &same, &same, &p), 0);
  EXPECT_EQ(CheckPointInTriangle(&A, &A, &B, &C), 0);  // on a corner: pi/2 + pi/2 + 90 degrees
}

TEST(TriangleQueries, RayFormsOnlyHitAhead) {
  struct Case {
    VECTOR origin, dir;
    int hit;
    const char* what;
  } cases[] = {
      {{1, 1, 5}, {0, 0, -3}, 1, "towards the triangle"},
      {{1, 1, 5}, {0, 0, 1}, 0, "away from it"},
      {{1, 1, 5}, {1, 0, 0}, 0, "parallel"},
      {{5, 5, 5}, {0, 0, -1}, 0, "beside it"},
      {{1, 1, 0}, {0, 0, -1}, 0, "starting on it"},
  };
  for (Case& c : cases) {
    VECTOR out{7, 7, 7};
    EXPECT_EQ(DirTriCollision(&out, &A, &B, &C, &c.origin, &c.dir) & 0xFFFF, c.hit) << c.what;
    if (c.hit) {
      ExpectVecNear(out, {1, 1, 0}, 1e-6f);
    } else {
      ExpectVecNear(out, {7, 7, 7}, 0.0f);
    }
  }
}

TEST(TriangleQueries, TwoPointFormJudgesAheadAlongQ) {
  // The line runs through p along p - q; "ahead" is judged against q taken as a direction.
  struct Case {
    VECTOR p, q;
    int hit;
  } cases[] = {
      {{1, 1, 5}, {1, 1, 6}, 0},    // meets at z = 0: (s - p) = (0, 0, -5), q points up
      {{1, 1, 5}, {1, 1, -6}, 1},   // q points down
      {{1, 1, 5}, {2, 1, 5}, 0},    // line parallel to the plane
  };
  for (Case& c : cases) {
    VECTOR out{7, 7, 7};
    EXPECT_EQ(RayTriCollision(&out, &A, &B, &C, &c.p, &c.q), c.hit);
    if (c.hit) ExpectVecNear(out, {1, 1, 0}, 1e-5f);
  }
}

TEST(TriangleQueries, RayPlaneAndSphere) {
  VECTOR o{0, 0, 5}, d{0, 0, -1}, po{0, 0, 0}, pn{0, 0, 1};
  EXPECT_FLOAT_EQ(IntersectRayPlane(&o, &d, &po, &pn), 5.0f);
  VECTOR up{0, 0, 1};
  EXPECT_FLOAT_EQ(IntersectRayPlane(&o, &up, &po, &pn), -5.0f);  // plane behind
  VECTOR side{1, 0, 0};
  EXPECT_FLOAT_EQ(IntersectRayPlane(&o, &side, &po, &pn), -1.0f);
  VECTOR centre{0, 0, 4};
  EXPECT_LT(IntersectRaySphere(&o, &d, &centre, 2.0f), 0.0f);  // origin inside
}

TEST(TriangleQueries, ClosestPoints) {
  struct Case {
    VECTOR a, b, p, want;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {2, 5, 7}, {1, 0, 0}},
      {{0, 0, 0}, {1, 0, 0}, {-1, 3, 0}, {0, 0, 0}},
      {{0, 0, 0}, {1, 0, 0}, {0.5f, 3, 0}, {0.5f, 0, 0}},
      {{2, 2, 2}, {2, 2, 2}, {5, 5, 5}, {2, 2, 2}},  // zero-length segment
  };
  for (Case& c : cases) {
    VECTOR out{};
    ClosestPointOnLine(&out, &c.a, &c.b, &c.p);
    ExpectVecNear(out, c.want, 1e-6f);
  }
  // Edges: near ab, near the hypotenuse, near corner a; above the triangle the points on ac
  // and ba are equally near and the first candidate (on ac) is kept.
  struct PolyCase {
    VECTOR p, want;
  } poly[] = {{{2, -3, 0}, {2, 0, 0}}, {{3, 3, 0}, {2, 2, 0}}, {{-1, -1, 0}, {0, 0, 0}},
              {{1, 1, 5}, {0, 1, 0}}};
  for (PolyCase& c : poly) {
    VECTOR out{};
    ClosestPointOnPolygon(&out, &A, &B, &C, &c.p);
    ExpectVecNear(out, c.want, 1e-5f);
  }
}

TEST(TriangleQueries, SpheresPlanesAndEllipsoids) {
  VECTOR centre{1, 2, 3};
  VECTOR on{1, 2, 5}, off{1, 2, 5.01f};
  EXPECT_EQ(CheckPointInSphere(&on, &centre, 2.0f) & 0xFF, 1);
  EXPECT_EQ(CheckPointInSphere(&off, &centre, 2.0f) & 0xFF, 0);

  struct Case {
    float y;
    int side;
  } cases[] = {{0.0005f, 0}, {-0.0005f, 0}, {0.01f, 1}, {-0.01f, -1}, {0.0f, 0}};
  for (const Case& c : cases) EXPECT_EQ(ClassifyPoint(3, c.y, 4, 0, 0, 0, 0, 1, 0), c.side) << c.y;

  VECTOR out{9, 9, 9}, radii{2, 1, 4};
  TangentPlaneNormalOfEllipsoid(&out, &centre, &centre, &radii);
  ExpectVecNear(out, {0, 0, 0}, 0.0f);
  VECTOR top{1, 3, 3};
  TangentPlaneNormalOfEllipsoid(&out, &top, &centre, &radii);
  ExpectVecNear(out, {0, 1, 0}, 1e-6f);
  VECTOR slanted{3, 2, 7};  // q = (2, 0, 4) over radii^2 (4, 1, 16) = (0.5, 0, 0.25)
  TangentPlaneNormalOfEllipsoid(&out, &slanted, &centre, &radii);
  ExpectVecNear(out, {2 / std::sqrt(5.0f), 0, 1 / std::sqrt(5.0f)}, 1e-6f);
}

POLYGON MakePolygon(float lift) {
  POLYGON p{};
  const float pos[3][3] = {{0, lift, 0}, {2, lift, 0}, {0, lift, 3}};
  for (int i = 0; i < 3; ++i) {
    p.v[i] = {pos[i][0], pos[i][1], pos[i][2], 9, 9, 9, 0.1f * i, 0.2f * i, 0.3f * i, 0.4f * i};
  }
  p.user[0] = 11;
  p.user[1] = 22;
  p.user[2] = 33;
  return p;
}

TEST(PolygonRecords, NormalsAndVertexCopies) {
  std::vector<POLYGON> polys = {MakePolygon(0), MakePolygon(5)};
  VECTOR n{};
  GetPolyNormal(&n, &polys[0]);
  ExpectVecNear(n, {0, -6, 0}, 0.0f);  // (P1 - P0) x (P2 - P0), not normalised

  std::vector<ZARN_VERTEX> v1(6);
  std::vector<ZARN_VERTEX2> v2(7);
  v2[6].x = 123;
  buildFromPOLY(polys.data(), v1.data(), 2);
  buildFromPOLY2(polys.data(), v2.data(), 2);
  for (int k = 0; k < 6; ++k) {
    const ZARN_VERTEX2& src = polys[static_cast<size_t>(k / 3)].v[k % 3];
    EXPECT_EQ(v1[static_cast<size_t>(k)].y, src.y);
    EXPECT_EQ(v1[static_cast<size_t>(k)].ny, -6.0f);  // the polygon's normal, not the corner's
    EXPECT_EQ(v1[static_cast<size_t>(k)].tv, src.tv);
    EXPECT_EQ(v2[static_cast<size_t>(k)].tv2, src.tv2);
    EXPECT_EQ(v2[static_cast<size_t>(k)].nx, 0.0f);
  }
  EXPECT_EQ(v2[6].x, 123.0f);  // nothing beyond 3 * count

  std::vector<POLYGON> before = polys;
  SetPolyNormal(polys.data(), 0);
  EXPECT_EQ(std::memcmp(polys.data(), before.data(), sizeof(POLYGON) * 2), 0);
  SetPolyNormal(polys.data(), 1);
  for (const ZARN_VERTEX2& v : polys[0].v) EXPECT_EQ(v.ny, -6.0f);
  EXPECT_EQ(polys[0].user[2], 33u);
  EXPECT_EQ(std::memcmp(&polys[1], &before[1], sizeof(POLYGON)), 0);
}

}  // namespace
