/*
 * Runs the viewer without a window. Every run builds a Stage, an offscreen target and a renderer,
 * whose Prepare makes the context current before any scene is opened or uploaded. DrawFrame is the
 * shared step: it binds the target, asks the scene for a frame, draws it, paints the overlay over
 * it and waits for the GPU, and it returns the elapsed milliseconds. WritePictures saves one
 * picture per walkthrough step, TimeFrames averages the call times along an orbit, and CheckMaps
 * opens each level in turn and draws one frame of it.
 */
#include "picture_run.h"

#include <QDir>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "camera_path.h"
#include "frame_renderer.h"
#include "offscreen_target.h"
#include "overlay.h"

namespace viewer {
namespace {

using Clock = std::chrono::steady_clock;
// The scene tick as a float, used for the orbit steps and the simulated clock.
constexpr float kTick = static_cast<float>(kSceneTick);

double MillisecondsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The offscreen target, the renderer and the opened scene of a run.
struct Stage {
  OffscreenTarget target;
  FrameRenderer renderer;
  std::string error;

  // The short circuit means the renderer is only initialised in the context that Create left
  // current.
  bool Prepare(int width, int height) { return target.Create(width, height, &error) && renderer.Initialise(&error); }
};

// One frame: the library's answers, the drawing and the overlay; returns its milliseconds.
double DrawFrame(Stage& stage, Scene& scene, double seconds, const ViewToggles& toggles, FrameData& frame,
                 double shownMilliseconds, const char* caption = "") {
  // The time measured covers the scene's library calls, the drawing, the overlay and the final
  // glFinish.
  const auto t0 = Clock::now();
  stage.target.Bind();
  const float aspect = static_cast<float>(stage.target.width()) / static_cast<float>(stage.target.height());
  // The cursor is passed as (0, 0) in normalised device coordinates, so the cursor ray goes
  // through the centre of the picture.
  scene.Frame(seconds, aspect, 0, 0, toggles, frame);
  stage.renderer.Draw(frame, toggles, stage.target.width(), stage.target.height());
  // Paints into the framebuffer that Bind left bound.
  QOpenGLPaintDevice device(stage.target.width(), stage.target.height());
  QPainter painter(&device);
  OverlayInfo info;
  info.map = scene.mapName();
  info.renderer = stage.renderer.rendererName();
  info.caption = caption;
  info.frameMilliseconds = shownMilliseconds;
  // The rate is derived from the time shown, for example 20 ms gives 50 fps; with no time yet it
  // shows 0.
  info.framesPerSecond = shownMilliseconds > 0 ? 1000.0 / shownMilliseconds : 0;
  info.faceCount = scene.level().faceCount();
  info.drawnFaces = stage.renderer.drawnFaces().size();
  info.drawnTriangles = stage.renderer.drawnTriangles();
  PaintOverlay(painter, frame, toggles, info);
  painter.end();
  // Without this wait, the measured time would leave out GPU work that is still queued.
  QOpenGLContext::currentContext()->functions()->glFinish();
  return MillisecondsSince(t0);
}

}  // namespace

int WritePictures(const ZarnApi& api, const Game& game, const RunOptions& options, const std::string& folder) {
  Stage stage;
  Scene scene(api, game);
  // Either step writes its message into stage.error, so one report serves both failures.
  if (!stage.Prepare(options.width, options.height) || !scene.Open(options.scene, &stage.error)) {
    std::fprintf(stderr, "zarnx-viewer: %s\n", stage.error.c_str());
    return 1;
  }
  QDir().mkpath(QString::fromStdString(folder));
  stage.renderer.Upload(scene);
  // Writes at least one picture, even when options.pictures is zero or negative.
  const int pictures = std::max(options.pictures, 1);
  FrameData frame;
  for (int k = 0; k < pictures; ++k) {
    const PictureStep step = GoToPicture(scene, k, pictures);
    ViewToggles toggles;
    toggles.cursorRay = step.rayAndVolumes;
    toggles.shadowVolume = step.rayAndVolumes;
    // Twice: the second frame shows the first one's time, as the interactive viewer does.
    const double milliseconds = DrawFrame(stage, scene, step.seconds, toggles, frame, 0, step.caption);
    DrawFrame(stage, scene, step.seconds, toggles, frame, milliseconds, step.caption);
    // For example, folder "out", map "dm1" and k = 0 give out/dm1-1.png.
    const std::string path = folder + "/" + scene.mapName() + "-" + std::to_string(k + 1) + ".png";
    if (!stage.target.Grab().save(QString::fromStdString(path))) {
      std::fprintf(stderr, "zarnx-viewer: cannot write %s\n", path.c_str());
      return 1;
    }
    const VECTOR& eye = scene.camera().eye;
    // The time printed is that of the first draw, the one the saved picture shows in its overlay.
    std::printf("  %s: %s; eye (%.0f, %.0f, %.0f), %zu of %zu faces visible, library %.3f ms, frame %.1f ms\n",
                path.c_str(), step.caption, eye.x, eye.y, eye.z, frame.visibleFaces.size(), scene.level().faceCount(),
                frame.times.library() / 1000, milliseconds);
  }
  return 0;
}

int TimeFrames(const ZarnApi& api, const Game& game, const RunOptions& options, int frames) {
  Stage stage;
  Scene scene(api, game);
  if (!stage.Prepare(options.width, options.height) || !scene.Open(options.scene, &stage.error)) {
    std::fprintf(stderr, "zarnx-viewer: %s\n", stage.error.c_str());
    return 1;
  }
  stage.renderer.Upload(scene);
  FrameData frame;
  ViewToggles toggles;
  CallTimes sum;
  double total = 0, worstLibrary = 0, shown = 0;
  // The first five frames still advance the orbit and are drawn, but they are left out of every
  // total.
  const int warmUp = 5;
  for (int i = 0; i < frames + warmUp; ++i) {
    OrbitStep(scene, kTick);
    // The scene clock advances exactly one tick per frame, however long the frames take, and each
    // frame shows the time of the one before it.
    const double ms = DrawFrame(stage, scene, i * kTick, toggles, frame, shown);
    shown = ms;
    if (i < warmUp) continue;
    total += ms;
    sum.culling += frame.times.culling;
    sum.collision += frame.times.collision;
    sum.animation += frame.times.animation;
    sum.effects += frame.times.effects;
    // The worst library time is kept in milliseconds, while sum stays in the finer unit until it
    // is printed.
    worstLibrary = std::max(worstLibrary, frame.times.library() / 1000);
  }
  // With frames at 0, n is 1 and the 1e-9 floor below keeps the rate finite.
  const double n = std::max(frames, 1);
  std::printf("%s at %dx%d, %d frames with the player model, drawn by %s\n", scene.mapName().c_str(), options.width,
              options.height, frames, stage.renderer.rendererName().c_str());
  std::printf("  frame %.2f ms, %.1f frames per second\n", total / n, 1000.0 * n / std::max(total, 1e-9));
  std::printf("  library %.3f ms per frame (worst %.3f): culling %.3f, collision %.3f, animation %.3f, effects %.3f\n",
              sum.library() / n / 1000, worstLibrary, sum.culling / n / 1000, sum.collision / n / 1000,
              sum.animation / n / 1000, sum.effects / n / 1000);
  return 0;
}

int CheckMaps(const ZarnApi& api, const Game& game, const RunOptions& options, const std::vector<std::string>& maps) {
  Stage stage;
  if (!stage.Prepare(options.width, options.height)) {
    std::fprintf(stderr, "zarnx-viewer: %s\n", stage.error.c_str());
    return 1;
  }
  int failed = 0;
  for (const std::string& map : maps) {
    const auto t0 = Clock::now();
    // Each level gets a fresh Scene, and an opening failure only skips that level.
    Scene scene(api, game);
    RunOptions one = options;
    one.scene.map = map;
    std::string error;
    if (!scene.Open(one.scene, &error)) {
      std::printf("  %-20s FAILED: %s\n", map.c_str(), error.c_str());
      ++failed;
      continue;
    }
    // Makes the context current again before Upload, which needs it.
    stage.target.Bind();
    stage.renderer.Upload(scene);
    FrameData frame;
    DrawFrame(stage, scene, 0, ViewToggles{}, frame, 0);
    // The time printed spans opening, uploading and drawing the level.
    std::printf("  %-20s %6zu faces, %5zu visible, %3d patches, %.0f ms\n", map.c_str(), scene.level().faceCount(),
                frame.visibleFaces.size(), scene.level().mesh().patchFaces, MillisecondsSince(t0));
  }
  std::printf("levels: %zu opened, %d failed\n", maps.size() - static_cast<size_t>(failed), failed);
  // The exit status is 1 when at least one level failed to open.
  return failed == 0 ? 0 : 1;
}

}  // namespace viewer
