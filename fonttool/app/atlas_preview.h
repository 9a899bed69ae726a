#pragma once
// The atlas page preview: the page drawn at a zoom factor with whole-pixel (nearest) scaling over
// a dark checkerboard, so white glyphs and their transparent surroundings both show. Ctrl and the
// mouse wheel ask for the next or previous zoom step.
#include <QImage>
#include <QWidget>

namespace runefold {

class AtlasPreview : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  void SetImage(const QImage& image);
  const QImage& Image() const { return image_; }
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }
  QSize sizeHint() const override;

 Q_SIGNALS:
  void ZoomStep(int steps);  // +1 larger, -1 smaller

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QImage image_;
  double zoom_ = 1.0;
};

}  // namespace runefold
