// What every viewer test shares: the library bound by name, the installed game's archives, and
// one frame drawn offscreen. The GL tests run on a display the test program provides itself
// (a private Xvfb where there is none).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame_renderer.h"
#include "game.h"
#include "library_api.h"
#include "offscreen_target.h"
#include "scene.h"

namespace viewer::testing {

// The bound library (InitMathLIB called), or nullptr when it could not be loaded.
const ZarnApi* Api();
// The installed game, or nullptr when no OpenArena archive is installed.
const Game* InstalledGame();
// True when OpenGL 3.3 can be had (a display was found or started).
bool HaveOpenGl();

#define ZARN_REQUIRE_GAME()                                                         \
  do {                                                                              \
    ASSERT_NE(::viewer::testing::Api(), nullptr) << "the library did not bind";     \
    if (!::viewer::testing::InstalledGame()) GTEST_SKIP() << "OpenArena not installed"; \
  } while (0)

// A scene of one level with its offscreen target and renderer.
struct DrawnScene {
  OffscreenTarget target;
  FrameRenderer renderer;
  std::unique_ptr<Scene> scene;
  FrameData frame;

  // Opens map and prepares a width x height target; false with a test failure when it cannot.
  bool Open(const std::string& map, int width = 640, int height = 400);
  // Draws the scene's frame as the viewer does and returns the picture.
  QImage Draw(const ViewToggles& toggles = {}, float cursorX = 0, float cursorY = 0);
  // The face-number picture: face f drawn as colour f + 1.
  QImage FaceIds(bool everyFace);
};

// The face number at a pixel of a face-number picture, -1 for background.
int FaceAt(const QImage& ids, int x, int y);

}  // namespace viewer::testing
