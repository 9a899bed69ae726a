// One loaded level: the library's level context (GetQ3BSP_INFO), the arrays it filled, the
// lumps the viewer reads itself, the render mesh and the entities. The library holds a single
// level, so only one Level may be loaded at a time; the destructor frees it (GetQ3BSP_Free).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bsp_extras.h"
#include "zarn_client/level_arrays.h"
#include "level_entities.h"
#include "level_mesh.h"
#include "library_api.h"

namespace viewer {

class Level {
 public:
  explicit Level(const ZarnApi& api) : api_(api) {}
  ~Level();
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  // Loads the level file; false (with a one-line reason) when the library refuses it.
  bool Load(const std::string& path, std::string* error);

  const zarn::client::LevelArrays& arrays() const { return *arrays_; }
  const BspExtras& extras() const { return extras_; }
  const LevelMesh& mesh() const { return mesh_; }
  const std::vector<LevelEntity>& entities() const { return entities_; }
  size_t faceCount() const { return arrays_ ? arrays_->faces.size() : 0; }
  // The box of every vertex of the level.
  const BBOX& bounds() const { return bounds_; }

  // The faces GetQ3BSP_Faces2 reports for the camera and frustum, in its order.
  void VisibleFaces(const VECTOR& eye, const FRUSTUM& frustum, std::vector<int32_t>& out) const;

  // Player starts first, in file order; a level without any offers its other entity origins.
  std::vector<LevelEntity> Starts() const;

 private:
  const ZarnApi& api_;
  std::unique_ptr<zarn::client::LevelArrays> arrays_;
  BspExtras extras_;
  LevelMesh mesh_;
  std::vector<LevelEntity> entities_;
  BBOX bounds_{0, 0, 0, 0, 0, 0};
  bool loaded_ = false;
};

}  // namespace viewer
