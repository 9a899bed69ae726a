// An MD3 player through the library: GetModelMD3 loads the three parts into slot 0, the
// animation records come from GetModelMD3DataANI and GetModelMD3ani, each frame's meshes from
// GetModelMD3Data, and two frames are blended with GetMD2_InterpolatedFrame. The engine's own
// part: the torso hangs at the legs' "tag_torso" and the head at the torso's "tag_head", their
// tags blended between frames with the library's quaternion slerp.
#pragma once

#include <QImage>
#include <array>
#include <string>
#include <vector>

#include "library_api.h"
#include "md3_file.h"
#include "posed_model.h"

namespace viewer {

class PakFiles;

struct AnimationRange {
  int32_t start = 0;
  int32_t count = 1;
  int32_t looping = 0;
  int32_t fps = 15;
};

class PlayerModel {
 public:
  explicit PlayerModel(const ZarnApi& api) : api_(api) {}
  ~PlayerModel();
  PlayerModel(const PlayerModel&) = delete;
  PlayerModel& operator=(const PlayerModel&) = delete;

  // directory holds lower/upper/head .md3, the _default.skin files and animation.cfg; the
  // skins' images are looked up in files. false when a part could not be loaded.
  bool Load(const std::string& directory, const PakFiles& files, std::string* error);
  bool loaded() const { return loaded_; }

  // Chooses the animations by their codes of GetModelMD3ani (legs 13 to 24, torso 6 to 12).
  void Animate(int32_t legsCode, int32_t torsoCode);
  const AnimationRange& legsAnimation() const { return legsAnimation_; }
  const AnimationRange& torsoAnimation() const { return torsoAnimation_; }

  // Appends the posed meshes at seconds into the animation; feet is the floor point under it.
  // Meshes use images from imageBase on (the index of this model's first image in the set).
  void Pose(double seconds, const VECTOR& feet, float yaw, int imageBase, PosedModels& out);

  const std::vector<QImage>& images() const { return images_; }
  size_t triangleCount() const;

  // The frame pair and blend of an animation at seconds.
  struct FrameBlend {
    int32_t from = 0, to = 0;
    float t = 0;
  };
  static FrameBlend FrameAt(const AnimationRange& a, double seconds);

  // The part height above the feet at which the legs' origin sits in the game.
  static constexpr float kLegsOriginAboveFeet = 24;

 private:
  struct Part {
    int32_t libraryPart = 0;  // 1 legs, 2 torso, 3 head
    Md3File file;
    std::vector<int> meshImages;
    std::vector<std::vector<ZARN_VERTEX>> from, to;  // per mesh, reused every frame
  };
  // The tag of part p between two frames as a matrix (row vectors) from the child's frame.
  MATRIX TagMatrix(const Part& p, const char* tag, const FrameBlend& blend) const;
  void PosePart(Part& p, const FrameBlend& blend, const MATRIX& world, int imageBase, PosedModels& out);
  AnimationRange Find(int32_t part, const char* name) const;

  const ZarnApi& api_;
  std::array<Part, 3> parts_;  // legs, torso, head
  std::vector<QImage> images_;
  AnimationRange legsAnimation_, torsoAnimation_;
  bool loaded_ = false;
};

}  // namespace viewer
