// An MD2 model through the library: GetMD2_MODEL loads it, GetMD2_MESH hands out every frame
// (copied into the viewer's own arrays, as the engine does, before FreeMD2 releases the staging
// model), GetMD2_ANIMATIONS names the animations, and GetMD2_InterpolatedFrame blends two frames
// each time the model is drawn. Positions are already in the level's frame.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "library_api.h"
#include "posed_model.h"

namespace viewer {

class Md2Model {
 public:
  explicit Md2Model(const ZarnApi& api) : api_(api) {}

  // Loads path and its skin (the image next to it with the same stem, .bmp, .pcx, .png, .tga
  // or .jpg, or the stem followed by "2"). false when the library refuses the file.
  bool Load(const std::string& path, std::string* error);
  bool loaded() const { return !frames_.empty(); }

  // Plays the animation named name (the first one when none has that name).
  void Animate(const std::string& name);
  // Appends the model at seconds into its animation, its lowest point on feet.
  void Pose(double seconds, const VECTOR& feet, float yaw, int imageBase, PosedModels& out);

  const std::vector<QImage>& images() const { return images_; }
  size_t frameCount() const { return frames_.size(); }
  size_t vertexCount() const { return frames_.empty() ? 0 : frames_[0].size(); }

  static constexpr float kFramesPerSecond = 9;

 private:
  const ZarnApi& api_;
  std::vector<std::vector<ZARN_VERTEX>> frames_;
  std::vector<ZARN_MD2_ANIMATION> animations_;
  int32_t start_ = 0, end_ = 0;  // frames played, end exclusive
  float lowest_ = 0;             // the lowest y of frame 0
  std::vector<QImage> images_;
};

}  // namespace viewer
