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
  int pictures = 4;       // pictures of the walkthrough
};

// Writes the walkthrough's pictures (GoToPicture's places) as folder/<map>-<n>.png, where map is
// the level's name or the base name of its file.
int WritePictures(const ZarnApi& api, const Game& game, const RunOptions& options, const std::string& folder);

// Draws frames along the path and reports frames per second and the library's share.
int TimeFrames(const ZarnApi& api, const Game& game, const RunOptions& options, int frames);

// Opens each level and draws one small frame of it; a level that fails is reported.
int CheckMaps(const ZarnApi& api, const Game& game, const RunOptions& options, const std::vector<std::string>& maps);

}  // namespace viewer
