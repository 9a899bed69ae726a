/*
 * Runs the interactive viewer as a QOpenGLWindow. initializeGL creates the renderer and opens the
 * first map. Each paintGL advances the walk in fixed ticks, asks the scene for a frame, draws it
 * natively, paints the overlay and then schedules the next paint. Key events fill held_ and flip
 * the toggles, and mouse drags turn the camera. While scene_ or renderer_ is null, the window
 * shows error_ instead of a level.
 */
#include "viewer_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "scene.h"

namespace viewer {
namespace {

// Yaw and pitch change by this much per pixel of drag, so 200 pixels gives 1.0.
constexpr float kLookPerPixel = 0.005f;

}  // namespace

ViewerWindow::ViewerWindow(const ZarnApi& api, const Game& game, const SceneOptions& options,
                           std::vector<std::string> maps)
    : api_(api), game_(game), options_(options), maps_(std::move(maps)) {
  setTitle("zarnx-viewer");
}

ViewerWindow::~ViewerWindow() {
  // The renderer releases its OpenGL objects in its destructor, which needs its own context
  // current.
  makeCurrent();
  renderer_.reset();
  doneCurrent();
}

void ViewerWindow::initializeGL() {
  renderer_ = std::make_unique<FrameRenderer>();
  // On failure renderer_ stays null and error_ holds the log, which paintGL then shows.
  if (!renderer_->Initialise(&error_)) {
    renderer_.reset();
    return;
  }
  OpenMap(options_.map);
  // The clock starts only after the first level has loaded, so the load time is not walked
  // through.
  clock_.start();
}

void ViewerWindow::OpenMap(const std::string& map) {
  options_.map = map;
  scene_.reset();  // the library holds one level: free the old one before the next load
  auto scene = std::make_unique<Scene>(api_, game_);
  // If opening fails, scene_ stays null and the window shows the new error_.
  if (!scene->Open(options_, &error_)) return;
  error_.clear();
  scene_ = std::move(scene);
  // Needs a current context, which initializeGL has and the N and P keys arrange with makeCurrent.
  renderer_->Upload(*scene_);
  setTitle(QString("zarnx-viewer - %1").arg(QString::fromStdString(map)));
}

WalkInput ViewerWindow::Input() const {
  // The helper is true when any one of the listed keys is held.
  auto held = [this](std::initializer_list<int> keys) {
    return std::any_of(keys.begin(), keys.end(), [this](int k) { return held_.count(k) != 0; });
  };
  WalkInput in;
  // Opposite keys cancel: holding W and S together gives 0.
  in.forward = (held({Qt::Key_W, Qt::Key_Up}) ? 1.0f : 0.0f) - (held({Qt::Key_S, Qt::Key_Down}) ? 1.0f : 0.0f);
  in.strafe = (held({Qt::Key_D, Qt::Key_Right}) ? 1.0f : 0.0f) - (held({Qt::Key_A, Qt::Key_Left}) ? 1.0f : 0.0f);
  in.jump = held({Qt::Key_Space});
  // Walking runs by default, and Shift slows it.
  in.run = !held({Qt::Key_Shift});
  return in;
}

void ViewerWindow::paintGL() {
  // Seconds since the first level opened; 0 until the clock has started.
  const double now = clock_.isValid() ? clock_.nsecsElapsed() / 1e9 : 0;
  QPainter painter(this);
  // The OpenGL drawing is fenced between begin and endNativePainting, so it and the QPainter
  // overlay do not disturb each other's state.
  painter.beginNativePainting();
  if (!scene_ || !renderer_) {
    painter.endNativePainting();
    painter.fillRect(QRect(0, 0, width(), height()), Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignCenter, QString::fromStdString(error_.empty() ? "no level" : error_));
    return;
  }
  // The walk runs in fixed ticks, however long a frame takes.
  walked_ = std::max(walked_, now - 0.25);
  // A remainder shorter than one tick carries over to the next frame.
  while (walked_ + kSceneTick <= now) {
    scene_->Walk(Input(), static_cast<float>(kSceneTick));
    walked_ += kSceneTick;
  }
  const float aspect = static_cast<float>(width()) / static_cast<float>(std::max(height(), 1));
  // Maps the cursor to -1 to +1 with y flipped: in an 800 pixel wide window, x = 200 gives -0.5,
  // and the top edge gives +1.
  const float ndcX = static_cast<float>(cursor_.x() / std::max(width(), 1) * 2 - 1);
  const float ndcY = static_cast<float>(1 - cursor_.y() / std::max(height(), 1) * 2);
  scene_->Frame(now, aspect, ndcX, ndcY, toggles_, frame_);
  // The renderer takes device pixels: a 640 by 360 window at ratio 2 draws 1280 by 720.
  const qreal ratio = devicePixelRatio();
  renderer_->Draw(frame_, toggles_, static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
  painter.endNativePainting();

  info_.map = scene_->mapName();
  info_.renderer = renderer_->rendererName();
  info_.faceCount = scene_->level().faceCount();
  info_.drawnFaces = renderer_->drawnFaces().size();
  info_.drawnTriangles = renderer_->drawnTriangles();
  PaintOverlay(painter, frame_, toggles_, info_);
  painter.end();

  // The frame time shown is the whole frame, start to start: the GL work queued above runs
  // while the frame is swapped, so the time spent in this function leaves most of it out.
  if (lastSeconds_ > 0) info_.frameMilliseconds = (now - lastSeconds_) * 1000;
  // The rate is counted over windows of at least one second: 75 frames in 1.25 s give 60 fps.
  ++rateFrames_;
  if (now - rateStart_ >= 1.0) {
    info_.framesPerSecond = rateFrames_ / (now - rateStart_);
    rateStart_ = now;
    rateFrames_ = 0;
  }
  lastSeconds_ = now;
  update();  // draw again as soon as this frame is shown
}

void ViewerWindow::keyPressEvent(QKeyEvent* event) {
  // Auto-repeat is ignored, so a toggle flips once per press and held_ sees only real presses.
  if (event->isAutoRepeat()) return;
  held_.insert(event->key());
  switch (event->key()) {
    case Qt::Key_F1: toggles_.wireframe = !toggles_.wireframe; break;
    case Qt::Key_F2: toggles_.faceCount = !toggles_.faceCount; break;
    case Qt::Key_F3: toggles_.cursorRay = !toggles_.cursorRay; break;
    case Qt::Key_F4: toggles_.shadowVolume = !toggles_.shadowVolume; break;
    case Qt::Key_F5: toggles_.overlay = !toggles_.overlay; break;
    case Qt::Key_H: info_.showKeys = !info_.showKeys; break;
    case Qt::Key_Escape: close(); break;
    case Qt::Key_N:
    case Qt::Key_P: {
      if (maps_.empty() || !renderer_) break;
      // A map missing from the list counts as index 0, so N then goes to index 1. With three maps,
      // P from index 0 gives (0 + 3 - 1) % 3 = 2.
      auto it = std::find(maps_.begin(), maps_.end(), options_.map);
      size_t at = it == maps_.end() ? 0 : static_cast<size_t>(it - maps_.begin());
      at = event->key() == Qt::Key_N ? (at + 1) % maps_.size() : (at + maps_.size() - 1) % maps_.size();
      // OpenMap uploads the new level, which needs this window's context current.
      makeCurrent();
      OpenMap(maps_[at]);
      break;
    }
    default: break;
  }
  update();
}

void ViewerWindow::keyReleaseEvent(QKeyEvent* event) {
  // An auto-repeated release is ignored, so a held key stays in held_.
  if (!event->isAutoRepeat()) held_.erase(event->key());
}

// Clears every held key, since releases made while another window has focus never arrive here.
void ViewerWindow::focusOutEvent(QFocusEvent*) { held_.clear(); }

void ViewerWindow::mousePressEvent(QMouseEvent* event) {
  // Starting the drag here keeps the first move from turning by the distance from an old position.
  dragFrom_ = event->position();
  cursor_ = event->position();
}

void ViewerWindow::mouseMoveEvent(QMouseEvent* event) {
  cursor_ = event->position();
  if (scene_ && (event->buttons() & Qt::LeftButton)) {
    const QPointF d = event->position() - dragFrom_;
    Camera& c = scene_->camera();
    // Dragging right lowers the yaw, and the pitch stays within ±1.5.
    c.yaw -= static_cast<float>(d.x()) * kLookPerPixel;
    c.pitch = std::clamp(c.pitch - static_cast<float>(d.y()) * kLookPerPixel, -1.5f, 1.5f);
  }
  // The drag origin moves on every event, so each delta is only the last step of the mouse.
  dragFrom_ = event->position();
}

}  // namespace viewer
