// The interactive window on the real display: it draws the level, its keys toggle what they
// say, and walking keys move the camera through the library's collide-and-slide.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>

#include "game_files.h"
#include "test_support.h"
#include "viewer_window.h"

namespace viewer {
namespace {

TEST(Window, KeysToggleAndWalk) {
  ZARN_REQUIRE_GAME();
  if (!testing::HaveOpenGl()) GTEST_SKIP() << "no display for OpenGL";
  ViewerWindow window(*testing::Api(), *testing::InstalledGame(), SceneOptions{}, {"oa_dm1", "oa_dm2"});
  window.resize(640, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTRY_VERIFY_WITH_TIMEOUT(!window.lastFrame().visibleFaces.empty(), 20000);
  ASSERT_NE(window.scene(), nullptr) << window.error();
  const QImage first = window.grabFramebuffer();

  struct Toggle {
    Qt::Key key;
    bool ViewToggles::*flag;
  };
  const Toggle toggles[] = {{Qt::Key_F1, &ViewToggles::wireframe},
                            {Qt::Key_F2, &ViewToggles::faceCount},
                            {Qt::Key_F3, &ViewToggles::cursorRay},
                            {Qt::Key_F4, &ViewToggles::shadowVolume},
                            {Qt::Key_F5, &ViewToggles::overlay}};
  for (const Toggle& t : toggles) {
    const bool before = window.toggles().*t.flag;
    QTest::keyClick(&window, t.key);
    EXPECT_NE(window.toggles().*t.flag, before) << t.key;
  }
  QTest::qWait(300);
  EXPECT_NE(window.grabFramebuffer(), first);
  EXPECT_TRUE(window.lastFrame().ray.traced);

  const VECTOR start = window.scene()->walker().centre();
  QTest::keyPress(&window, Qt::Key_W);
  QTest::qWait(600);
  QTest::keyRelease(&window, Qt::Key_W);
  const VECTOR end = window.scene()->walker().centre();
  EXPECT_GT(std::hypot(end.x - start.x, end.z - start.z), 20.0f);

  QTest::keyClick(&window, Qt::Key_N);
  QTRY_COMPARE_WITH_TIMEOUT(window.scene() ? window.scene()->mapName() : std::string(), std::string("oa_dm2"), 20000);
}

// The overlay's frame time is the whole frame, GL drawing included: it agrees with the frames
// the window really shows per second. Its renderer is the context's own.
TEST(Window, OverlayShowsTheWholeFrameAndTheRenderer) {
  ZARN_REQUIRE_GAME();
  if (!testing::HaveOpenGl()) GTEST_SKIP() << "no display for OpenGL";
  ViewerWindow window(*testing::Api(), *testing::InstalledGame(), SceneOptions{}, {"oa_dm1"});
  window.resize(800, 500);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTRY_VERIFY_WITH_TIMEOUT(!window.lastFrame().visibleFaces.empty(), 20000);
  QTest::qWait(300);
  int frames = 0;
  QObject::connect(&window, &QOpenGLWindow::frameSwapped, [&frames] { ++frames; });
  QElapsedTimer clock;
  clock.start();
  QTRY_VERIFY_WITH_TIMEOUT(frames >= 12, 30000);
  const double shown = window.overlay().frameMilliseconds;
  const double real = static_cast<double>(clock.elapsed()) / frames;
  EXPECT_GT(shown, real / 3) << "real frame " << real << " ms";
  EXPECT_LT(shown, real * 3) << "real frame " << real << " ms";

  window.makeCurrent();
  const auto* name = reinterpret_cast<const char*>(window.context()->functions()->glGetString(GL_RENDERER));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(window.overlay().renderer, name);
}

}  // namespace
}  // namespace viewer
