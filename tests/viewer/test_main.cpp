// The viewer tests' entry point: provides the display before Qt starts (a private Xvfb when
// there is none; not while the tests are only being listed) and binds the library once.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstring>

#include "offscreen_target.h"
#include "private_display.h"
#include "test_support.h"

namespace viewer::testing {
namespace {

bool g_openGl = false;

}  // namespace

const ZarnApi* Api() {
  static BoundLibrary* library = [] {
    auto* l = new BoundLibrary();
    if (l->ok()) l->api().InitMathLIB();
    return l;
  }();
  return library->ok() ? &library->api() : nullptr;
}

const Game* InstalledGame() {
  static Game* game = [] {
    auto* g = new Game();
    std::string error;
    return g->Open({}, &error) ? g : nullptr;
  }();
  return game;
}

bool HaveOpenGl() { return g_openGl; }

}  // namespace viewer::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strstr(argv[i], "list_tests") != nullptr;
  viewer::PrivateDisplay display;
  std::string error;
  if (!listing && viewer::PrivateDisplay::Needed() && !display.Start(1600, 1000, &error)) {
    std::fprintf(stderr, "no display for the OpenGL tests: %s\n", error.c_str());
  }
  if (listing || viewer::PrivateDisplay::Needed()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QSurfaceFormat::setDefaultFormat(viewer::ViewerSurfaceFormat());
  QGuiApplication app(argc, argv);
  viewer::testing::g_openGl = !listing && !viewer::PrivateDisplay::Needed();
  return RUN_ALL_TESTS();
}
