// Everything the viewer shows, without any drawing: the level, the MD3 player and the MD2 model
// standing in it, the item markers, the walking body and the camera. Frame() asks the library
// for what one picture needs and times each family of calls.
#pragma once

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "camera.h"
#include "game.h"
#include "level.h"
#include "md2_model.h"
#include "player_model.h"
#include "posed_model.h"
#include "shader_scripts.h"
#include "walker.h"

namespace viewer {

// The walk and the orbit advance in fixed steps of this many seconds, in the window and in the
// pictures alike, so a picture run replays what a viewer saw.
inline constexpr double kSceneTick = 1.0 / 60;

struct SceneOptions {
  std::string map = "oa_dm1";  // a level of the archives, or a .bsp path
  std::string player = "sarge";
  std::string md2 = "/usr/share/assimp/models/MD2/sydney.md2";
};

// A stage drawn over a surface's base (SurfaceLayer with its image loaded).
struct LayerImage {
  QImage image;  // null for the lightmap stage or a missing picture: white
  bool lightmap = false;
  uint32_t source = blend_factor::kOne, destination = blend_factor::kZero;
};

struct SurfaceImage {
  QImage image;  // null when the archives have no picture for the surface
  Blend blend = Blend::kOpaque;
  uint32_t source = blend_factor::kOne, destination = blend_factor::kZero;  // when blend is kAdd or kAlpha
  bool lit = true;
  std::vector<LayerImage> layers;
  bool sky = false;
  bool noDraw = false;
};

// Microseconds spent in each family of library calls during one frame.
struct CallTimes {
  double culling = 0;    // CalculateFrustum, GetQ3BSP_Faces2
  double collision = 0;  // the walk's slides and traces, the cursor ray
  double animation = 0;  // MD3 and MD2 frames, blends, tags
  double effects = 0;    // shadow volume, item markers
  double library() const { return culling + collision + animation + effects; }
};

struct ViewToggles {
  bool wireframe = false;
  bool faceCount = true;
  bool cursorRay = false;
  bool shadowVolume = false;
  bool overlay = true;
};

struct CursorRay {
  bool traced = false;
  bool hit = false;
  VECTOR start{0, 0, 0}, end{0, 0, 0}, normal{0, 0, 0};
  float distance = 0;
};

struct FrameData {
  Camera camera;
  float aspect = 1;
  MATRIX view{}, projection{};
  FRUSTUM frustum{};
  std::vector<int32_t> visibleFaces;
  PosedModels models;
  std::vector<std::pair<size_t, std::vector<VECTOR>>> shadowVolumes;  // mesh of models, volume
  std::vector<LITVERTEX> markers;                                     // view space
  CursorRay ray;
  CallTimes times;
};

// Whether the player and the MD2 model of options (each when named) can be loaded; false with a
// reason for the user. Scene::Open fails the same way; this asks before any level or window.
bool CheckModels(const ZarnApi& api, const Game& game, const SceneOptions& options, std::string* error);

class Scene {
 public:
  Scene(const ZarnApi& api, const Game& game);
  ~Scene();

  bool Open(const SceneOptions& options, std::string* error);

  const Level& level() const { return *level_; }
  const std::vector<SurfaceImage>& surfaces() const { return surfaces_; }
  // The player's images, then the MD2 model's: PosedMesh::image indexes this list.
  const std::vector<QImage>& modelImages() const { return modelImages_; }
  PlayerModel& player() { return *player_; }
  Md2Model& md2() { return *md2_; }
  Walker& walker() { return *walker_; }
  Camera& camera() { return camera_; }
  const std::string& mapName() const { return mapName_; }
  // Where the player model stands (its feet) and the start the walk began at.
  const VECTOR& modelSpot() const { return playerFeet_; }
  const VECTOR& md2Spot() const { return md2Feet_; }
  const LevelEntity& start() const { return start_; }

  // Puts the body back at the level's start, the camera at its eye looking along the start.
  void ReturnToStart();
  // Moves the body one tick and puts the camera at its eye; the time goes to the next frame.
  void Walk(const WalkInput& input, float dt);
  // Everything for one picture at seconds; cursor in normalised device coordinates.
  void Frame(double seconds, float aspect, float cursorX, float cursorY, const ViewToggles& toggles, FrameData& out);

  // The floor point about distance ahead of from (less where a wall is nearer).
  VECTOR FloorAhead(const VECTOR& from, float yaw, float distance) const;

  // The direction the shadow volume is cast from (toward the light).
  static constexpr VECTOR kToLight{6, 14, 4};

 private:
  void LoadSurfaces(const Game& game);

  const ZarnApi& api_;
  const Game& game_;
  std::unique_ptr<Level> level_;
  std::unique_ptr<PlayerModel> player_;
  std::unique_ptr<Md2Model> md2_;
  std::unique_ptr<Walker> walker_;
  std::vector<SurfaceImage> surfaces_;
  std::vector<QImage> modelImages_;
  std::vector<BILLBOARD> items_;
  Camera camera_;
  LevelEntity start_;
  std::string mapName_;
  VECTOR playerFeet_{0, 0, 0}, md2Feet_{0, 0, 0};
  float modelYaw_ = 0;
  double pendingCollision_ = 0;
};

}  // namespace viewer
