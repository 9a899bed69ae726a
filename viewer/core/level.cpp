/*
 * Loads one level in a fixed order: the viewer's own lumps, then the library's arrays, then the
 * mesh, entities and vertex bounds built from both. loaded_ records whether the library holds a
 * level, so Load and the destructor free it once.
 */
#include "level.h"

#include <algorithm>

namespace viewer {

Level::~Level() {
  if (loaded_) api_.GetQ3BSP_Free();
}

bool Level::Load(const std::string& path, std::string* error) {
  // The library holds a single level, so any earlier one is freed first.
  if (loaded_) api_.GetQ3BSP_Free();
  loaded_ = false;
  if (!ReadBspExtras(path, extras_)) {
    if (error) *error = path + " is not a readable level";
    return false;
  }
  arrays_ = std::make_unique<zarn::client::LevelArrays>(path, api_.GetQ3BSP_EntitiesPOS(path.c_str(), nullptr, nullptr));
  // Any result but 1 is a refusal; loaded_ stays false so the destructor frees nothing.
  if (arrays_->Load(api_.GetQ3BSP_INFO, path, 1, 8) != 1) {
    if (error) *error = "GetQ3BSP_INFO refused " + path;
    return false;
  }
  loaded_ = true;
  mesh_ = BuildLevelMesh(api_, arrays_->vertices, arrays_->faces, extras_);
  entities_ = ParseLevelEntities(extras_.entityText);
  if (!arrays_->vertices.empty()) {
    const float* p = arrays_->vertices[0].position;
    // The box starts at the first vertex and grows to cover the rest.
    bounds_ = {p[0], p[1], p[2], p[0], p[1], p[2]};
    for (const Q3BSP_VERTEX& v : arrays_->vertices) {
      bounds_.minx = std::min(bounds_.minx, v.position[0]);
      bounds_.miny = std::min(bounds_.miny, v.position[1]);
      bounds_.minz = std::min(bounds_.minz, v.position[2]);
      bounds_.maxx = std::max(bounds_.maxx, v.position[0]);
      bounds_.maxy = std::max(bounds_.maxy, v.position[1]);
      bounds_.maxz = std::max(bounds_.maxz, v.position[2]);
    }
  }
  return true;
}

void Level::VisibleFaces(const VECTOR& eye, const FRUSTUM& frustum, std::vector<int32_t>& out) const {
  // Sized to the face count as the buffer the library fills; count then trims it.
  out.resize(faceCount());
  int32_t count = 0;
  if (loaded_ && !out.empty()) api_.GetQ3BSP_Faces2(&eye, &frustum, out.data(), &count);
  // The clamp keeps a negative or too large count from resizing past the filled buffer.
  out.resize(static_cast<size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(out.size()))));
}

std::vector<LevelEntity> Level::Starts() const {
  std::vector<LevelEntity> out;
  for (const LevelEntity& e : entities_) {
    if (IsPlayerStart(e)) out.push_back(e);
  }
  // A level without player starts falls back to all of its entities.
  if (out.empty()) out = entities_;
  return out;
}

}  // namespace viewer
