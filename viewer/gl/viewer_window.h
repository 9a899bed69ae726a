// The interactive viewer: a QOpenGLWindow that walks through the level with the keys and the
// mouse and draws every frame it can. Keys: see KeyHelp().
#pragma once

#include <QElapsedTimer>
#include <QOpenGLWindow>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame_renderer.h"
#include "game.h"
#include "library_api.h"
#include "overlay.h"
#include "scene.h"

namespace viewer {

class ViewerWindow : public QOpenGLWindow {
  Q_OBJECT

 public:
  // maps: the levels N and P step through; the first one shown is options.map.
  ViewerWindow(const ZarnApi& api, const Game& game, const SceneOptions& options, std::vector<std::string> maps);
  ~ViewerWindow() override;

  const ViewToggles& toggles() const { return toggles_; }
  Scene* scene() { return scene_.get(); }
  const FrameRenderer* renderer() const { return renderer_.get(); }
  const FrameData& lastFrame() const { return frame_; }
  // What the overlay shows (frame time from one frame's start to the next, the renderer).
  const OverlayInfo& overlay() const { return info_; }
  // Why the window shows no level, or "".
  const std::string& error() const { return error_; }

 protected:
  void initializeGL() override;
  void paintGL() override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void OpenMap(const std::string& map);
  WalkInput Input() const;

  const ZarnApi& api_;
  const Game& game_;
  SceneOptions options_;
  std::vector<std::string> maps_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<FrameRenderer> renderer_;
  FrameData frame_;
  ViewToggles toggles_;
  OverlayInfo info_;
  std::set<int> held_;
  QPointF cursor_{0, 0}, dragFrom_{0, 0};
  QElapsedTimer clock_;
  double lastSeconds_ = 0, walked_ = 0, rateStart_ = 0;
  int rateFrames_ = 0;
  std::string error_;
};

}  // namespace viewer
