#include "atlas_preview.h"

#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace runefold {

void AtlasPreview::SetImage(const QImage& image) {
  image_ = image;
  resize(sizeHint());
  update();
}

void AtlasPreview::SetZoom(double zoom) {
  zoom_ = std::clamp(zoom, 1.0 / 16.0, 64.0);
  resize(sizeHint());
  update();
}

QSize AtlasPreview::sizeHint() const {
  return QSize(static_cast<int>(std::ceil(image_.width() * zoom_)), static_cast<int>(std::ceil(image_.height() * zoom_)));
}

void AtlasPreview::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  constexpr int kChecker = 8;
  for (int y = area.top() / kChecker * kChecker; y <= area.bottom(); y += kChecker)
    for (int x = area.left() / kChecker * kChecker; x <= area.right(); x += kChecker)
      painter.fillRect(x, y, kChecker, kChecker, ((x / kChecker + y / kChecker) % 2) ? QColor(48, 48, 56) : QColor(32, 32, 40));
  if (image_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.scale(zoom_, zoom_);
  painter.drawImage(0, 0, image_);
}

void AtlasPreview::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) return QWidget::wheelEvent(event);
  const int delta = event->angleDelta().y();
  if (delta != 0) Q_EMIT ZoomStep(delta > 0 ? 1 : -1);
  event->accept();
}

}  // namespace runefold
