// The box and plane rejections that keep far polygons out of the search must never change an
// answer: the same walks with every rejection disabled end bit for bit in the same places.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "slide/ellipsoid_slide.h"
#include "mathlib/slide/slide_fixture.h"

namespace {

using zarn::slide::ScaledPolygon;

// A bumpy floor of 80 x 80 cells, small wedges of tiny triangles, and two walls.
zarn::testing::Mesh Scene() {
  zarn::testing::Mesh m;
  auto h = [](float x, float z) { return 0.5f * std::sin(x * 0.7f) * std::cos(z * 0.5f); };
  for (int i = 0; i < 80; ++i) {
    for (int k = 0; k < 80; ++k) {
      const float x0 = -40.0f + i, z0 = -40.0f + k, x1 = x0 + 1, z1 = z0 + 1;
      m.Quad({x0, h(x0, z0), z0}, {x1, h(x1, z0), z0}, {x1, h(x1, z1), z1}, {x0, h(x0, z1), z1},
             {0, 1, 0});
    }
  }
  for (int i = 0; i < 20; ++i) {  // slivers with edges far below 0.05
    const float x = -10.0f + i, z = 3.0f;
    m.Quad({x, 0.3f, z}, {x + 0.01f, 0.3f, z}, {x + 0.01f, 1.3f, z + 0.02f}, {x, 1.3f, z + 0.02f},
           {0, 0, -1});
  }
  m.WallX(12, -1, -20, 20).WallZ(-12, 1, -20, 20);
  return m;
}

TEST(SlideCulling, RejectionsNeverChangeTheResult) {
  const zarn::testing::Mesh scene = Scene();
  const auto vertices = scene.Vertex2();
  const zarn::Vertex2Triangles triangles(vertices);
  zarn::slide::SlideScratch culled, full;
  for (VECTOR radii : {VECTOR{1, 1, 1}, VECTOR{0.5f, 1.2f, 0.5f}, VECTOR{1.5f, 0.7f, 1}}) {
    VECTOR position{0, 2, 0};
    for (int frame = 0; frame < 100; ++frame) {
      const float a = 0.05f * static_cast<float>(frame);
      const VECTOR velocity{0.45f * std::cos(a * 1.3f), -0.3f, 0.4f * std::sin(a)};
      zarn::slide::ScalePolygons(triangles, radii, position, velocity, &culled.polygons);
      const VECTOR inverse = zarn::slide::Inverse(radii);
      full.polygons.clear();
      for (std::size_t k = 0; k < triangles.size(); ++k) {
        ScaledPolygon p = zarn::slide::ScalePolygon(triangles[k], inverse);
        p.shortEdge = true;  // turns every box rejection off
        full.polygons.push_back(p);
      }
      if (frame == 0) {
        EXPECT_LT(culled.polygons.size(), full.polygons.size());
      }
      const VECTOR a1 = zarn::slide::CollideAndSlide(culled.polygons, position, velocity, radii,
                                                     true, culled);
      const VECTOR a2 =
          zarn::slide::CollideAndSlide(full.polygons, position, velocity, radii, true, full);
      ASSERT_EQ(a1.x, a2.x) << frame;
      ASSERT_EQ(a1.y, a2.y) << frame;
      ASSERT_EQ(a1.z, a2.z) << frame;
      position = a1;
    }
  }
}

}  // namespace
