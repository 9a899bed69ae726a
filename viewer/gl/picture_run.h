// The viewer's runs without a window: the walkthrough's pictures, a timing run along the same
// path, and a pass over every level. Each prints one line per step and returns an exit status.
#pragma once

#include <string>
#include <vector>

#include "game.h"
#include "library_api.h"
#include "scene.h"

namespace viewer {

struct RunOptions {
  SceneOptions scene;
  int width = 1280;
  int height = 720;
  int pictures = 4;       // pictures along the path
  double seconds = 4.5;   // length of the path
};

// Walks the fixed path (circling the models) and writes pictures evenly spread along it as
// folder/<map>-<n>.png; the last one also shows the cursor ray and the shadow volumes.
int WritePictures(const ZarnApi& api, const Game& game, const RunOptions& options, const std::string& folder);

// Draws frames along the path and reports frames per second and the library's share.
int TimeFrames(const ZarnApi& api, const Game& game, const RunOptions& options, int frames);

// Opens each level and draws one small frame of it; a level that fails is reported.
int CheckMaps(const ZarnApi& api, const Game& game, const RunOptions& options, const std::vector<std::string>& maps);

}  // namespace viewer
