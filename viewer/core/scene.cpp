/*
 * Holds the viewer's whole scene and asks the library for each picture's data. Open extracts and
 * loads the level, builds one surface entry per level texture, finds the start, places the two
 * models ahead of it, loads them and makes the item markers. Walk steps the walker and banks its
 * collision time in pendingCollision_, which the next Frame reports and resets. Frame fills
 * FrameData with the matrices, visible faces, posed meshes, cursor ray, shadow volumes and
 * markers, timing each family with Timed into its CallTimes field.
 */
#include "scene.h"

#include <chrono>
#include <filesystem>
#include <cmath>
#include <unordered_map>

#include "game_files.h"
#include "image_files.h"
#include "model_effects.h"

namespace viewer {
namespace {

using Clock = std::chrono::steady_clock;

// Adds the microseconds since it was made to a family's total when it goes out of scope.
class Timed {
 public:
  // The referenced total must outlive the Timed object, which adds to it when destroyed.
  explicit Timed(double& total) : total_(total), start_(Clock::now()) {}
  ~Timed() { total_ += std::chrono::duration<double, std::micro>(Clock::now() - start_).count(); }
  Timed(const Timed&) = delete;
  Timed& operator=(const Timed&) = delete;

 private:
  double& total_;
  Clock::time_point start_;
};

// Pictures wider or taller than this are scaled down per side, aspect ignored: 1024 x 256 becomes
// 512 x 256.
constexpr int kMaxTextureSide = 512;

// The first matching test wins, so a weapon_ name takes the weapon colour even if it also contains
// health or armor.
uint32_t MarkerColour(const std::string& classname) {
  if (classname.rfind("weapon_", 0) == 0) return 0xFFFF9A20;
  if (classname.find("health") != std::string::npos) return 0xFF40E040;
  if (classname.find("armor") != std::string::npos) return 0xFFF0E030;
  if (classname.rfind("ammo_", 0) == 0) return 0xFFB0B0C0;
  return 0xFF40C0FF;
}

}  // namespace

bool CheckModels(const ZarnApi& api, const Game& game, const SceneOptions& options, std::string* error) {
  if (!options.player.empty()) {
    const std::string dir = ExtractPlayer(game.files(), options.player, game.workFolder());
    if (dir.empty()) {
      if (error) *error = "no player named " + options.player + " in the archives (--list-players names them)";
      return false;
    }
    // The temporary model is destroyed at the end of this statement, which frees library slot 0
    // again.
    if (!PlayerModel(api).Load(dir, game.files(), error)) return false;
  }
  return options.md2.empty() || Md2Model(api).Load(options.md2, error);
}

Scene::Scene(const ZarnApi& api, const Game& game)
    : api_(api),
      game_(game),
      level_(std::make_unique<Level>(api)),
      player_(std::make_unique<PlayerModel>(api)),
      md2_(std::make_unique<Md2Model>(api)),
      walker_(std::make_unique<Walker>(api)) {}

Scene::~Scene() = default;

bool Scene::Open(const SceneOptions& options, std::string* error) {
  const std::string path = ExtractMap(game_.files(), options.map, game_.workFolder());
  if (path.empty()) {
    if (error) *error = "no level named " + options.map + " in the archives";
    return false;
  }
  // A level file is named by its base name, as the archives name theirs (the pictures' file names).
  mapName_ = std::filesystem::path(options.map).stem().string();
  if (!level_->Load(path, error)) return false;
  LoadSurfaces(game_);

  const std::vector<LevelEntity> starts = level_->Starts();
  // Without a start entity the default LevelEntity is used.
  start_ = starts.empty() ? LevelEntity{} : starts[0];
  ReturnToStart();

  // The models stand a little ahead of the start, facing it, the MD2 model to their right.
  modelYaw_ = start_.yaw + static_cast<float>(M_PI);
  playerFeet_ = FloorAhead(walker_->centre(), start_.yaw, 170);
  const VECTOR right = RightOf(modelYaw_);
  // Starts just above the player's feet, by one more than the walker's radius, so the traced
  // sphere begins clear of the floor; atan2(-z, x) turns the right vector back into a yaw.
  md2Feet_ = FloorAhead({playerFeet_.x, playerFeet_.y + Walker::kRadius + 1, playerFeet_.z}, std::atan2(-right.z, right.x), 60);

  modelImages_.clear();
  if (!options.player.empty()) {
    const std::string playerDir = ExtractPlayer(game_.files(), options.player, game_.workFolder());
    if (playerDir.empty()) {
      if (error) *error = "no player named " + options.player + " in the archives (--list-players names them)";
      return false;
    }
    if (!player_->Load(playerDir, game_.files(), error)) return false;
    // Player images come first, then the MD2 model's, matching the imageBase values Frame passes
    // to Pose.
    modelImages_ = player_->images();
  }
  if (!options.md2.empty()) {
    if (!md2_->Load(options.md2, error)) return false;
    modelImages_.insert(modelImages_.end(), md2_->images().begin(), md2_->images().end());
  }

  items_.clear();
  for (const LevelEntity& e : level_->entities()) {
    if (!IsItem(e)) continue;
    BILLBOARD b{};
    b.width = 7;
    b.height = 7;
    b.x = e.origin.x;
    b.y = e.origin.y;
    b.z = e.origin.z;
    b.color = MarkerColour(e.classname);
    items_.push_back(b);
  }
  // No collision time carries into the first frame.
  pendingCollision_ = 0;
  return true;
}

void Scene::ReturnToStart() {
  walker_->Place(start_.origin);
  camera_ = Camera{};
  camera_.eye = walker_->eye();
  camera_.yaw = start_.yaw;
  pendingCollision_ = 0;
}

// One entry per level texture, in texture order. The cache loads and scales each picture name
// once; an empty name gives a null image without a lookup.
void Scene::LoadSurfaces(const Game& game) {
  surfaces_.clear();
  std::unordered_map<std::string, QImage> cache;
  auto image = [&](const std::string& name) {
    auto it = cache.find(name);
    if (it == cache.end()) {
      QImage loaded = name.empty() ? QImage() : LoadGameImage(api_, game.files(), name);
      if (!loaded.isNull() && (loaded.width() > kMaxTextureSide || loaded.height() > kMaxTextureSide)) {
        loaded = loaded.scaled(std::min(loaded.width(), kMaxTextureSide), std::min(loaded.height(), kMaxTextureSide),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      }
      it = cache.emplace(name, loaded).first;
    }
    return it->second;
  };
  for (const BspTexture& t : level_->extras().textures) {
    const SurfaceLook look = game.shaders().Look(t.name);
    SurfaceImage s;
    s.blend = look.blend;
    s.source = look.source;
    s.destination = look.destination;
    s.lit = look.lit;
    s.sky = look.sky;
    s.noDraw = look.noDraw;
    // Surfaces marked noDraw get neither a base image nor layers.
    if (!look.noDraw) {
      s.image = image(look.image);
      // A lightmap layer carries no picture.
      for (const SurfaceLayer& l : look.layers) s.layers.push_back({l.lightmap ? QImage() : image(l.image), l.lightmap, l.source, l.destination});
    }
    surfaces_.push_back(std::move(s));
  }
}

VECTOR Scene::FloorAhead(const VECTOR& from, float yaw, float distance) const {
  const VECTOR heading = Heading(yaw);
  const VECTOR far{from.x + heading.x * distance, from.y, from.z + heading.z * distance};
  Q3BSP_TRACE ahead{};
  api_.GetQ3BSP_CollisionSphere(&from, &far, Walker::kRadius, &ahead);
  // Stop well short of a wall so the models do not stand in it.
  const float free = ahead.fraction * distance;
  // On a hit the models stop 24 units short of it, never behind from: distance 170 at fraction 0.5
  // leaves 85 free and keeps 61.
  const float keep = ahead.fraction < 1 ? std::max(free - 24.0f, 0.0f) : distance;
  const VECTOR spot{from.x + heading.x * keep, from.y, from.z + heading.z * keep};
  const VECTOR below{spot.x, spot.y - 512, spot.z};
  Q3BSP_TRACE down{};
  api_.GetQ3BSP_CollisionSphere(&spot, &below, Walker::kRadius, &down);
  // Lowered by the radius, since the swept sphere's end is its centre resting on the floor.
  return {down.end.x, down.end.y - Walker::kRadius, down.end.z};
}

void Scene::Walk(const WalkInput& input, float dt) {
  {
    // The walk's collision time waits in pendingCollision_ until the next Frame reports it.
    Timed t(pendingCollision_);
    walker_->Step(input, camera_.yaw, dt);
  }
  camera_.eye = walker_->eye();
}

void Scene::Frame(double seconds, float aspect, float cursorX, float cursorY, const ViewToggles& toggles,
                  FrameData& out) {
  out.camera = camera_;
  out.aspect = aspect;
  out.times = CallTimes{};
  // The frame's collision time starts with the walks since the previous frame, to which the cursor
  // ray adds.
  out.times.collision = pendingCollision_;
  pendingCollision_ = 0;
  out.view = ViewMatrix(camera_);
  out.projection = ProjectionMatrix(camera_, aspect);
  {
    Timed t(out.times.culling);
    api_.CalculateFrustum(&out.frustum, &out.view, &out.projection);
    level_->VisibleFaces(camera_.eye, out.frustum, out.visibleFaces);
  }
  out.models.clear();
  {
    Timed t(out.times.animation);
    player_->Pose(seconds, playerFeet_, modelYaw_, 0, out.models);
    // The MD2 model's images follow the player's in modelImages_, so its base is the player's
    // image count.
    md2_->Pose(seconds, md2Feet_, modelYaw_, static_cast<int>(player_->images().size()), out.models);
  }
  out.ray = CursorRay{};
  if (toggles.cursorRay) {
    Timed t(out.times.collision);
    const VECTOR d = RayThrough(camera_, aspect, cursorX, cursorY);
    const float reach = camera_.zFar;
    const VECTOR end{camera_.eye.x + d.x * reach, camera_.eye.y + d.y * reach, camera_.eye.z + d.z * reach};
    Q3BSP_TRACE trace{};
    out.ray.traced = true;
    out.ray.start = camera_.eye;
    // Only a return of 1 counts as a hit; the distance is the trace fraction of zFar.
    out.ray.hit = api_.GetQ3BSP_CollisionLine(&camera_.eye, &end, &trace) == 1;
    out.ray.end = trace.end;
    out.ray.normal = trace.normal;
    out.ray.distance = trace.fraction * reach;
  }
  out.shadowVolumes.clear();
  out.markers.clear();
  {
    Timed t(out.times.effects);
    if (toggles.shadowVolume) {
      // Each volume is paired with its mesh's index in out.models.meshes; empty volumes are left
      // out.
      for (size_t m = 0; m < out.models.meshes.size(); ++m) {
        std::vector<VECTOR> volume;
        ShadowVolume(api_, out.models.meshes[m], kToLight, volume);
        if (!volume.empty()) out.shadowVolumes.emplace_back(m, std::move(volume));
      }
    }
    // Markers are made every frame, whatever the toggles.
    ItemMarkers(api_, items_, out.view, out.markers);
  }
}

}  // namespace viewer
