// The text drawn over the picture: frame time and rate, the OpenGL renderer, the time spent in each family of
// library calls this frame, the visible-face count, the cursor ray's hit, and the keys.
#pragma once

#include <QPainter>
#include <string>

#include "scene.h"

namespace viewer {

struct OverlayInfo {
  std::string map;
  std::string renderer;          // GL_RENDERER of the context drawing
  std::string caption;           // what a picture of the walkthrough shows, or ""
  double frameMilliseconds = 0;  // the last frame, library and drawing
  double framesPerSecond = 0;    // over the last second
  size_t faceCount = 0;          // faces of the level
  size_t drawnFaces = 0;
  size_t drawnTriangles = 0;
  bool showKeys = false;
};

void PaintOverlay(QPainter& painter, const FrameData& frame, const ViewToggles& toggles, const OverlayInfo& info);

// The help text of the keys, one line per key.
const char* KeyHelp();

}  // namespace viewer
