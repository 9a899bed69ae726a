/*
 * Loads an MD2 model through the library, keeps its own copy of every frame, and poses it by
 * blending two frames. Load must run first: it resets frames and images, reads the animation table
 * and calls Animate("stand"). Animate sets the frame range [start_, end_) that Pose cycles through
 * at kFramesPerSecond. Pose appends one PosedMesh, lifted so that frame 0's lowest point rests on
 * the given feet.
 */
#include "md2_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "image_files.h"
#include "zarn_client/level_arrays.h"

namespace viewer {

bool Md2Model::Load(const std::string& path, std::string* error) {
  frames_.clear();
  images_.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (error) *error = "no MD2 model file " + path;
    return false;
  }
  // The header gives the sizes of the arrays the library fills; the library checks the same
  // counts against the file before it loads.
  const auto header = zarn::client::ReadHeaderRecord<zarn::client::Md2Header>(path);
  const int32_t triangles = header.triangleCount, frames = header.frameCount;
  // The header counts size the buffers below, and are capped at 2^20 triangles and 4096 frames so
  // triangles * 3 stays within int32.
  if (triangles <= 0 || frames <= 0 || triangles > (1 << 20) || frames > 4096 || api_.GetMD2_MODEL(path.c_str()) != 1) {
    if (error) *error = path + " is not an MD2 model (GetMD2_MODEL refused it)";
    return false;
  }
  for (int32_t f = 0; f < frames; ++f) {
    std::vector<ZARN_VERTEX> frame(static_cast<size_t>(triangles) * 3);
    int32_t count = 0;
    // Each frame holds triangles * 3 unshared vertices. The first frame that fails or reports
    // another count ends the loop, and the frames read before it are kept.
    if (api_.GetMD2_MESH(f, frame.data(), &count) != 1 || count != triangles * 3) break;
    frames_.push_back(std::move(frame));
  }
  // FreeMD2 runs whether or not every frame was read; only the copies in frames_ remain after it.
  api_.FreeMD2();
  if (frames_.empty()) {
    if (error) *error = "GetMD2_MESH gave no frame of " + path;
    return false;
  }
  // The table has frames + 1 slots, and the reported animation count is then clamped to between 0
  // and the frame count.
  animations_.assign(static_cast<size_t>(frames) + 1, ZARN_MD2_ANIMATION{});
  int32_t animationCount = 0;
  api_.GetMD2_ANIMATIONS(path.c_str(), animations_.data(), &animationCount);
  animations_.resize(static_cast<size_t>(std::clamp<int32_t>(animationCount, 0, frames)));
  // lowest_ is the minimum y of frame 0; Pose subtracts it so that this point sits at the feet.
  lowest_ = frames_[0][0].y;
  for (const ZARN_VERTEX& v : frames_[0]) lowest_ = std::min(lowest_, v.y);

  const std::filesystem::path p(path);
  const std::string stem = (p.parent_path() / p.stem()).string();
  // Skin candidates are tried in this order and the first that loads is kept; with none, images_
  // stays empty and Pose gives image -1.
  for (const std::string& candidate : {stem + ".bmp", stem + "2.bmp", stem + ".pcx", stem + ".png"}) {
    QImage image = LoadImageFile(api_, candidate);
    if (!image.isNull()) {
      images_.push_back(image);
      break;
    }
  }
  Animate("stand");
  return true;
}

void Md2Model::Animate(const std::string& name) {
  start_ = 0;
  end_ = static_cast<int32_t>(frames_.size());
  if (animations_.empty()) return;
  const ZARN_MD2_ANIMATION* chosen = &animations_[0];
  // The last animation whose name matches wins, compared over at most the name field's length;
  // with no match the first animation stays chosen.
  for (const ZARN_MD2_ANIMATION& a : animations_) {
    if (strncmp(a.name, name.c_str(), sizeof(a.name)) == 0) chosen = &a;
  }
  // The library's end frame is the first frame of the next animation (the last frame for the
  // last one); a range outside the frames leaves all of them playing.
  if (chosen->startFrame >= 0 && chosen->endFrame > chosen->startFrame &&
      chosen->endFrame <= static_cast<int32_t>(frames_.size())) {
    start_ = chosen->startFrame;
    end_ = chosen->endFrame;
  }
}

void Md2Model::Pose(double seconds, const VECTOR& feet, float yaw, int imageBase, PosedModels& out) {
  if (frames_.empty()) return;
  // count is at least 1, so the modulo below never divides by zero.
  const int32_t count = std::max(end_ - start_, 1);
  const double f = std::max(seconds, 0.0) * kFramesPerSecond;
  const int64_t whole = static_cast<int64_t>(std::floor(f));
  // Example: start 10, end 20 and seconds 1.5 give f 13.5 and whole 13, so from is frame 13, to is
  // frame 14 and the blend is 0.5; at whole 9, from is 19 and to wraps to 10.
  const size_t from = static_cast<size_t>(start_ + whole % count);
  const size_t to = static_cast<size_t>(start_ + (whole + 1) % count);
  PosedMesh mesh;
  mesh.vertices.resize(frames_[0].size());
  BBOX box{};
  api_.GetMD2_InterpolatedFrame(static_cast<float>(f - static_cast<double>(whole)), frames_[from].data(),
                                frames_[to].data(), mesh.vertices.data(), static_cast<int32_t>(mesh.vertices.size()),
                                &box);
  mesh.world = PlaceLevelModel({feet.x, feet.y - lowest_, feet.z}, yaw);
  mesh.image = images_.empty() ? -1 : imageBase;
  out.meshes.push_back(std::move(mesh));
}

}  // namespace viewer
