// The main job of ./run: one typical frame of a level-based game, driven through the library's
// exports bound by name at run time (as the engine's front end binds them). Loads a level and an
// MD2 model, builds the frustum from a view and a projection, walks the visible faces, moves a
// sphere with collide-and-slide, blends two MD2 frames, frees everything, and prints what
// happened with timings. Exports the library does not have yet are reported and skipped.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ZarnMathLIB.h"
#include "demo_level.h"
#include "zarn_client/level_arrays.h"
#include "zarn_client/library.h"
#include "zarn_client/view.h"

namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

int32_t g_visible = 0;
int32_t g_firstFaces[5];
void ZARN_CALL CountFace(int32_t face) {
  if (g_visible < 5) g_firstFaces[g_visible] = face;
  ++g_visible;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  const std::string libraryPath = argc > 1 ? argv[1] : zarn::client::DefaultLibraryPath();
  std::printf("ZarnMathLIB walkthrough: one frame of a level-based game, through exports bound by name\n");
  zarn::client::Library lib(libraryPath);
  if (!lib.loaded()) {
    std::fprintf(stderr, "cannot load %s: %s\n", libraryPath.c_str(), lib.error().c_str());
    return 1;
  }
  // A name the library does not export yet is reported once and its step skipped.
  lib.onMissing = [](const char* name) { std::printf("  %-30s not available yet, skipped\n", name); };
  std::printf("library: %s\n\n", libraryPath.c_str());

  // 1. Start the library.
  std::printf("1. start\n");
  auto init = ZARN_CLIENT_EXPORT(lib, InitMathLIB);
  auto freeLib = ZARN_CLIENT_EXPORT(lib, FreeMathLIB);
  if (init) {
    const auto t0 = Clock::now();
    init();
    std::printf("  InitMathLIB                    tables built in %.0f us\n", MicrosecondsSince(t0));
  }

  // 2. The level.
  std::printf("\n2. level\n");
  // $ZARN_WALKTHROUGH_LEVEL names another level file, or "room" for the walkthrough's own room.
  const std::string temp = std::filesystem::temp_directory_path().string();
  walkthrough::LevelChoice choice;
  if (const char* chosen = std::getenv("ZARN_WALKTHROUGH_LEVEL")) {
    choice = {chosen, chosen};
    if (choice.path == "room") {
      choice = {temp + "/zarn_walkthrough_room.bsp", "the walkthrough's own room"};
      if (!walkthrough::WriteFallbackRoom(choice.path)) choice = {};
    }
  } else {
    choice = walkthrough::ChooseLevel(ZARN_DEMO_DATA_DIR, temp);
  }
  auto info = ZARN_CLIENT_EXPORT(lib, GetQ3BSP_INFO);
  auto levelFree = ZARN_CLIENT_EXPORT(lib, GetQ3BSP_Free);
  if (choice.path.empty() || !info) {
    std::printf("  no level to load\n");
    return 1;
  }
  std::printf("  %s\n", choice.description.c_str());
  // The entity positions array is sized from the count GetQ3BSP_EntitiesPOS gives.
  auto entitiesPos = ZARN_CLIENT_EXPORT(lib, GetQ3BSP_EntitiesPOS);
  zarn::client::LevelArrays level(choice.path, entitiesPos ? entitiesPos(choice.path.c_str(), nullptr, nullptr) : -1);
  auto t0 = Clock::now();
  const uint8_t loaded = level.Load(info, choice.path, 1, 8);
  const double loadUs = MicrosecondsSince(t0);
  if (!loaded) {
    std::printf("  GetQ3BSP_INFO failed on %s\n", choice.path.c_str());
    return 1;
  }
  std::printf("  GetQ3BSP_INFO                  %zu vertices, %zu faces, %zu leaves, %zu nodes, %d patches, "
              "%d entity origins in %.2f ms\n",
              level.vertices.size(), level.faces.size(), level.leaves.size(), level.nodes.size(), level.patchCount,
              level.entityCount, loadUs / 1000);

  // A place to stand: the first entity origin in open air with a floor below it.
  auto line = ZARN_CLIENT_EXPORT(lib, GetQ3BSP_CollisionLine);
  auto inside = ZARN_CLIENT_EXPORT(lib, GetQ3BSP_SimpleCollision);
  VECTOR eye{0, 0, 0}, target{1, 0, 0};
  int32_t standIndex = -1;
  for (int32_t i = 0; i < level.entityCount && line && inside; ++i) {
    const VECTOR p = level.entities[static_cast<size_t>(i)];
    const VECTOR down{p.x, p.y - 512, p.z};
    Q3BSP_TRACE t{};
    if (inside(&p) == 0 && line(&p, &down, &t) == 1 && t.startsOut) {
      if (standIndex < 0) {
        standIndex = i;
        eye = {p.x, p.y + 16, p.z};
      } else if (std::fabs(p.x - eye.x) + std::fabs(p.z - eye.z) > 64) {
        target = {p.x, eye.y, p.z};
        break;
      }
    }
  }
  if (standIndex < 0) std::printf("  no open entity origin: the camera stays at the origin\n");
  // Look (and later walk) along the freest of eight directions, measured with sphere traces.
  if (auto sweep = ZARN_CLIENT_EXPORT(lib, GetQ3BSP_CollisionSphere)) {
    float best = -1;
    for (int k = 0; k < 8; ++k) {
      const float yaw = static_cast<float>(k) * 0.785398f;
      const VECTOR far{eye.x + 1024 * std::cos(yaw), eye.y, eye.z + 1024 * std::sin(yaw)};
      Q3BSP_TRACE t{};
      sweep(&eye, &far, 16, &t);
      if (t.fraction > best) {
        best = t.fraction;
        target = far;
      }
    }
  }
  std::printf("  camera at entity %d (%.0f, %.0f, %.0f), looking toward (%.0f, %.0f, %.0f)\n", standIndex, eye.x, eye.y,
              eye.z, target.x, target.y, target.z);

  // 3. The model.
  std::printf("\n3. MD2 model\n");
  const char* md2Path = "/usr/share/assimp/models/MD2/faerie.md2";
  auto md2Load = ZARN_CLIENT_EXPORT(lib, GetMD2_MODEL);
  auto md2Mesh = ZARN_CLIENT_EXPORT(lib, GetMD2_MESH);
  auto md2Blend = ZARN_CLIENT_EXPORT(lib, GetMD2_InterpolatedFrame);
  auto md2Free = ZARN_CLIENT_EXPORT(lib, FreeMD2);
  bool md2Loaded = false;
  if (md2Load && !std::filesystem::exists(md2Path)) {
    std::printf("  %s is not installed (assimp-testmodels), skipped\n", md2Path);
  } else if (md2Load) {
    t0 = Clock::now();
    md2Loaded = md2Load(md2Path) == 1;
    std::printf("  GetMD2_MODEL                   %s %s in %.2f ms\n", md2Path, md2Loaded ? "loaded" : "failed",
                MicrosecondsSince(t0) / 1000);
  }

  // 4. The frustum from the engine's view and projection.
  std::printf("\n4. view and frustum\n");
  MATRIX view = zarn::client::LookAt(eye, target, {0, 1, 0});
  MATRIX projection = zarn::client::Perspective(1.0f, 4.0f / 3.0f, 4.0f, 4096.0f);
  FRUSTUM frustum;
  auto calculateFrustum = ZARN_CLIENT_EXPORT(lib, CalculateFrustum);
  if (calculateFrustum) {
    t0 = Clock::now();
    calculateFrustum(&frustum, &view, &projection);
    std::printf("  CalculateFrustum               six planes in %.1f us\n", MicrosecondsSince(t0));
  } else {
    frustum = zarn::client::FrustumFrom(view, projection);
    std::printf("  (the walkthrough built the six planes itself from view x projection)\n");
  }

  // 5. Visible faces.
  std::printf("\n5. visible faces\n");
  auto faces2 = ZARN_CLIENT_EXPORT(lib, GetQ3BSP_Faces2);
  auto process2 = ZARN_CLIENT_EXPORT(lib, GetQ3BSP_Process2);
  auto frontToBack = ZARN_CLIENT_EXPORT(lib, GetQ3FrontToBack);
  ZarnQ3FaceProc proc = &CountFace;
  if (process2) {
    g_visible = 0;
    t0 = Clock::now();
    process2(&eye, &frustum, &proc, nullptr);
    std::printf("  GetQ3BSP_Process2              %d of %zu faces visible, reported in %.1f us\n", g_visible,
                level.faces.size(), MicrosecondsSince(t0));
  }
  if (faces2) {
    std::vector<int32_t> list(level.faces.size());
    int32_t count = 0;
    t0 = Clock::now();
    faces2(&eye, &frustum, list.data(), &count);
    std::printf("  GetQ3BSP_Faces2                the same %d faces as a list in %.1f us\n", count,
                MicrosecondsSince(t0));
  }
  if (frontToBack) {
    g_visible = 0;
    int32_t unused = 0;
    t0 = Clock::now();
    frontToBack(&eye, &frustum, &proc, &unused);
    std::printf("  GetQ3FrontToBack               %d faces, nearest first (%d %d %d ...), in %.1f us\n", g_visible,
                g_firstFaces[0], g_firstFaces[1], g_firstFaces[2], MicrosecondsSince(t0));
  }

  // 6. Movement: a player-sized sphere walks toward the target with gravity, sliding on walls.
  std::printf("\n6. movement\n");
  auto slide = ZARN_CLIENT_EXPORT(lib, GetQ3BSP_CollisionSphereSlide);
  if (slide) {
    const VECTOR dir = zarn::client::Normalised({target.x - eye.x, 0, target.z - eye.z});
    VECTOR position = eye;
    int deflected = 0;
    const int frames = 120;
    t0 = Clock::now();
    for (int frame = 0; frame < frames; ++frame) {
      const VECTOR move{dir.x * 8, -4, dir.z * 8};
      Q3BSP_TRACE t{};
      slide(&position, &move, 16, &t, nullptr);
      const VECTOR wanted{position.x + move.x, position.y + move.y, position.z + move.z};
      const VECTOR miss{t.finalPosition.x - wanted.x, t.finalPosition.y - wanted.y, t.finalPosition.z - wanted.z};
      deflected += zarn::client::DotOf(miss, miss) > 1e-4f ? 1 : 0;
      position = t.finalPosition;
    }
    const double us = MicrosecondsSince(t0);
    const float dx = position.x - eye.x, dy = position.y - eye.y, dz = position.z - eye.z;
    std::printf("  GetQ3BSP_CollisionSphereSlide  %d frames: moved %.0f units to (%.0f, %.0f, %.0f), "
                "slid along brushes in %d frames, %.1f us per frame\n",
                frames, std::sqrt(dx * dx + dy * dy + dz * dz), position.x, position.y, position.z, deflected,
                us / frames);
  }
  if (line) {
    const VECTOR down{eye.x, eye.y - 1024, eye.z};
    Q3BSP_TRACE t{};
    t0 = Clock::now();
    line(&eye, &down, &t);
    std::printf("  GetQ3BSP_CollisionLine         floor %.1f units below the eye (%.2f us)\n", eye.y - t.end.y,
                MicrosecondsSince(t0));
  }

  // 7. Two MD2 key frames blended into the vertex array the renderer draws.
  std::printf("\n7. MD2 animation\n");
  if (md2Loaded && md2Mesh && md2Blend) {
    const auto h = zarn::client::ReadHeaderRecord<zarn::client::Md2Header>(md2Path);
    const int32_t triangles = h.triangleCount, frames = h.frameCount;
    const size_t vertexCount = static_cast<size_t>(std::max(triangles, 0)) * 3;
    std::vector<ZARN_VERTEX> from(vertexCount), to(vertexCount), out(vertexCount);
    int32_t n0 = 0, n1 = 0;
    md2Mesh(0, from.data(), &n0);
    md2Mesh(frames > 1 ? 1 : 0, to.data(), &n1);
    BBOX box{};
    t0 = Clock::now();
    md2Blend(0.5f, from.data(), to.data(), out.data(), std::min(n0, n1), &box);
    std::printf("  GetMD2_InterpolatedFrame       %d vertices halfway between frames 0 and 1 in %.1f us, "
                "box (%.1f %.1f %.1f)-(%.1f %.1f %.1f)\n",
                std::min(n0, n1), MicrosecondsSince(t0), box.minx, box.miny, box.minz, box.maxx, box.maxy,
                box.maxz);
  } else {
    std::printf("  skipped: no MD2 model loaded\n");
  }

  // 8. Shut down.
  std::printf("\n8. shut down\n");
  if (levelFree) std::printf("  GetQ3BSP_Free                  %d\n", levelFree());
  if (md2Loaded && md2Free) std::printf("  FreeMD2                        %d\n", md2Free());
  if (freeLib) {
    freeLib();
    std::printf("  FreeMathLIB                    slot tables emptied\n");
  }
  std::printf("\ndone in %.1f ms; %zu exports not available yet\n", MicrosecondsSince(start) / 1000,
              lib.missing().size());
  return 0;
}
