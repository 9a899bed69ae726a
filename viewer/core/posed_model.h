// A model as the renderer draws it for one frame: triangle lists in the model's own frame, each
// with the matrix that places it in the level (row vectors, p' = p x M) and its image.
#pragma once

#include <vector>

#include "ZarnMathLIB.h"

namespace viewer {

struct PosedMesh {
  std::vector<ZARN_VERTEX> vertices;  // consecutive triangles
  MATRIX world{};
  int image = -1;  // index into the model set's images, -1 for none
};

struct PosedModels {
  std::vector<PosedMesh> meshes;
  void clear() { meshes.clear(); }
};

// The matrix that turns the game's model frame (x forward, y left, z up) into the level's
// (x, z, -y), turns it to face yaw and moves it to origin.
MATRIX PlaceQuakeModel(const VECTOR& origin, float yaw);
// The same for a model already in the level's frame (MD2 after the library's load).
MATRIX PlaceLevelModel(const VECTOR& origin, float yaw);

}  // namespace viewer
