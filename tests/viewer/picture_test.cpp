// The pictures, checked for what can be known without a reference image: a frame of a level is
// not empty; the faces drawn are the library's visible set and nothing the library culled shows
// up on screen; the cursor ray hits the wall that is drawn under the cursor.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <set>

#include "camera.h"
#include "camera_path.h"
#include "test_support.h"
#include "zarn_client/view.h"

namespace viewer {
namespace {

#define ZARN_REQUIRE_GL()                                                          \
  do {                                                                             \
    ZARN_REQUIRE_GAME();                                                           \
    if (!testing::HaveOpenGl()) GTEST_SKIP() << "no display for OpenGL";           \
  } while (0)

// Camera places along the walk around the models: the start and two later points.
std::vector<Camera> PlacesAlongThePath(Scene& scene) {
  std::vector<Camera> places{scene.camera()};
  for (int i = 1; i <= 240; ++i) {
    OrbitStep(scene, 1.0f / 60);
    if (i % 120 == 0) places.push_back(scene.camera());
  }
  return places;
}

TEST(Pictures, AFrameOfTheLevelIsNotEmpty) {
  ZARN_REQUIRE_GL();
  testing::DrawnScene s;
  ASSERT_TRUE(s.Open("oa_dm1"));
  ViewToggles toggles;
  toggles.overlay = false;
  const QImage picture = s.Draw(toggles);
  const QRgb background = qRgb(13, 13, 20);  // the clear colour, 0.05 0.05 0.08
  std::set<QRgb> colours;
  int covered = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = picture.pixel(x, y) & 0xFFFFFF;
      covered += c != (background & 0xFFFFFF) ? 1 : 0;
      colours.insert(c);
    }
  }
  // Closed level, inside it: every pixel belongs to a wall, floor, model or marker, textured.
  EXPECT_GT(covered, picture.width() * picture.height() * 99 / 100);
  EXPECT_GT(colours.size(), 500u);
  EXPECT_FALSE(s.frame.models.meshes.empty());
}

TEST(Pictures, FacesDrawnAreTheLibrarysVisibleSet) {
  ZARN_REQUIRE_GL();
  for (const char* map : {"oa_dm1", "oacmpdm1", "ps9ctf"}) {
    testing::DrawnScene s;
    ASSERT_TRUE(s.Open(map));
    const LevelMesh& mesh = s.scene->level().mesh();
    // Only faces of leaves that the node tree reaches belong to the world: the faces of the
    // level's movers (doors, platforms) hang in leaves outside it, and the engine draws those as
    // separate models.
    const zarn::client::LevelArrays& arrays = s.scene->level().arrays();
    std::set<int32_t> inLeaves;
    for (const Q3BSP_NODE& node : arrays.nodes) {
      for (int32_t child : node.children) {
        if (child >= 0 || static_cast<size_t>(-(child + 1)) >= arrays.leaves.size()) continue;
        const Q3BSP_LEAF& leaf = arrays.leaves[static_cast<size_t>(-(child + 1))];
        for (int32_t k = 0; k < leaf.leafFaceCount; ++k) {
          inLeaves.insert(arrays.leafFaces[static_cast<size_t>(leaf.firstLeafFace + k)]);
        }
      }
    }
    for (const Camera& place : PlacesAlongThePath(*s.scene)) {
      s.scene->camera() = place;
      s.Draw();
      const std::set<int32_t> visible(s.frame.visibleFaces.begin(), s.frame.visibleFaces.end());
      ASSERT_EQ(visible.size(), s.frame.visibleFaces.size()) << map << ": a face reported twice";
      // Drawn: every visible face that has triangles and is not a no-draw surface, and nothing else.
      std::set<int32_t> expected;
      for (int32_t f : visible) {
        const FaceRange& r = mesh.faces[static_cast<size_t>(f)];
        if (r.indexCount > 0 && (r.texture < 0 || !s.scene->surfaces()[static_cast<size_t>(r.texture)].noDraw)) {
          expected.insert(f);
        }
      }
      const std::set<int32_t> drawn(s.renderer.drawnFaces().begin(), s.renderer.drawnFaces().end());
      EXPECT_EQ(drawn, expected) << map;
      // Every face of the level drawn without culling: whatever reaches the screen must be in the
      // library's visible set, or the level would show holes when culled.
      const QImage ids = s.FaceIds(true);
      std::set<int> onScreen;
      for (int y = 0; y < ids.height(); y += 2) {
        for (int x = 0; x < ids.width(); x += 2) onScreen.insert(testing::FaceAt(ids, x, y));
      }
      onScreen.erase(-1);
      EXPECT_GT(onScreen.size(), 10u) << map;
      for (int f : onScreen) {
        if (inLeaves.count(f)) {
          EXPECT_TRUE(visible.count(f)) << map << ": face " << f << " on screen but culled";
        }
      }
    }
  }
}

TEST(Pictures, CursorRayHitsTheWallDrawnUnderIt) {
  ZARN_REQUIRE_GL();
  testing::DrawnScene s;
  ASSERT_TRUE(s.Open("oa_dm1", 640, 400));
  const ZarnApi& api = *testing::Api();
  const LevelMesh& mesh = s.scene->level().mesh();
  // Looking along the start's direction, slightly down: walls and floor under several cursors.
  s.scene->camera().pitch = -0.15f;
  struct Cursor {
    float x, y;
  };
  const Cursor cursors[] = {{0, 0}, {-0.6f, 0.3f}, {0.6f, 0.3f}, {0, -0.7f}, {0.4f, -0.4f}};
  for (const Cursor& c : cursors) {
    ViewToggles toggles;
    toggles.cursorRay = true;
    s.Draw(toggles, c.x, c.y);
    ASSERT_TRUE(s.frame.ray.traced);
    ASSERT_TRUE(s.frame.ray.hit) << "cursor " << c.x << ", " << c.y;
    const QImage ids = s.FaceIds(false);
    const int px = std::clamp(static_cast<int>((c.x + 1) / 2 * ids.width()), 0, ids.width() - 1);
    const int py = std::clamp(static_cast<int>((1 - c.y) / 2 * ids.height()), 0, ids.height() - 1);
    const int face = testing::FaceAt(ids, px, py);
    ASSERT_GE(face, 0) << "nothing drawn under cursor " << c.x << ", " << c.y;
    // The hit point lies on the plane of the face drawn under the cursor (within the trace's
    // 1/32 back-off and a pixel's worth of slope).
    const FaceRange& r = mesh.faces[static_cast<size_t>(face)];
    ASSERT_GE(r.indexCount, 3u);
    const auto& v = mesh.vertices;
    const float* a = v[mesh.indices[r.firstIndex]].position;
    const float* b = v[mesh.indices[r.firstIndex + 1]].position;
    const float* d = v[mesh.indices[r.firstIndex + 2]].position;
    const VECTOR n = zarn::client::Normalised(
        zarn::client::CrossOf({b[0] - a[0], b[1] - a[1], b[2] - a[2]}, {d[0] - a[0], d[1] - a[1], d[2] - a[2]}));
    const VECTOR& hit = s.frame.ray.end;
    const float distance = std::fabs(zarn::client::DotOf(n, {hit.x - a[0], hit.y - a[1], hit.z - a[2]}));
    EXPECT_LT(distance, 2.0f) << "cursor " << c.x << ", " << c.y << " face " << face;
    // The wall faces the camera: its normal points back along the ray.
    const VECTOR dir = RayThrough(s.frame.camera, s.frame.aspect, c.x, c.y);
    EXPECT_LT(zarn::client::DotOf(dir, s.frame.ray.normal), -0.1f);
    // And the ray really stops there: a line just short of the hit is free.
    const VECTOR before{hit.x - dir.x * 2, hit.y - dir.y * 2, hit.z - dir.z * 2};
    Q3BSP_TRACE check{};
    EXPECT_EQ(api.GetQ3BSP_CollisionLine(&s.frame.ray.start, &before, &check), 0);
  }
}

TEST(Pictures, ShadowVolumeAndWireframeChangeThePicture) {
  ZARN_REQUIRE_GL();
  testing::DrawnScene s;
  ASSERT_TRUE(s.Open("oa_dm1"));
  ViewToggles plain;
  plain.overlay = false;
  const QImage normal = s.Draw(plain);
  ViewToggles volume = plain;
  volume.shadowVolume = true;
  const QImage withVolume = s.Draw(volume);
  ASSERT_FALSE(s.frame.shadowVolumes.empty());
  for (const auto& [mesh, points] : s.frame.shadowVolumes) {
    EXPECT_EQ(points.size() % 6, 0u);
    EXPECT_LT(mesh, s.frame.models.meshes.size());
  }
  EXPECT_NE(normal, withVolume);
  ViewToggles wire = plain;
  wire.wireframe = true;
  EXPECT_NE(normal, s.Draw(wire));
}

// ctf_inyard's team bases: a decal that multiplies the floor by its picture (blendFunc filter,
// no lightmap). Drawn as an opaque lit picture it is a black square on the floor.
TEST(Pictures, BlendedDecalsDarkenTheFloorOnlyWhereTheirPictureDoes) {
  ZARN_REQUIRE_GL();
  testing::DrawnScene s;
  ASSERT_TRUE(s.Open("ctf_inyard", 480, 480));
  const LevelMesh& mesh = s.scene->level().mesh();
  const auto& textures = s.scene->level().extras().textures;
  auto isDecal = [&](int face) {
    if (face < 0) return false;
    const int32_t t = mesh.faces[static_cast<size_t>(face)].texture;
    return t >= 0 && textures[static_cast<size_t>(t)].name == "textures/cosmo_sfx/decal2";
  };
  int decalsSeen = 0;
  for (const LevelEntity& flag : s.scene->level().entities()) {
    if (flag.classname.rfind("team_CTF_", 0) != 0 || flag.classname.find("flag") == std::string::npos) continue;
    // Above and beside the flag's stand, looking down at it: the decal lies under the flag.
    Camera& camera = s.scene->camera();
    camera.eye = {flag.origin.x + 120, flag.origin.y + 110, flag.origin.z + 40};
    LookAt(camera, flag.origin);
    ViewToggles toggles;
    toggles.overlay = false;
    const QImage picture = s.Draw(toggles);
    const QImage ids = s.FaceIds(false);
    double decal = 0, around = 0;
    int decalPixels = 0, aroundPixels = 0;
    for (int y = 0; y < ids.height(); ++y) {
      for (int x = 0; x < ids.width(); ++x) {
        const QRgb c = picture.pixel(x, y);
        const double light = qRed(c) + qGreen(c) + qBlue(c);
        const bool onDecal = isDecal(testing::FaceAt(ids, x, y));
        (onDecal ? decal : around) += light;
        ++(onDecal ? decalPixels : aroundPixels);
      }
    }
    if (decalPixels < 2000) continue;  // no decal under this flag
    ++decalsSeen;
    // The picture is white round a dark ring: the decal as a whole is nearly as bright as the rest of the view.
    EXPECT_GT(decal / decalPixels, 0.6 * around / std::max(aroundPixels, 1)) << flag.classname;
  }
  EXPECT_GT(decalsSeen, 0) << "no team base decal in view";
}

}  // namespace
}  // namespace viewer
