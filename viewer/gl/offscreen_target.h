// Drawing without a window: an OpenGL 3.3 core context on an offscreen surface and a
// framebuffer object of the picture's size, read back as an image. Needs a display (see
// PrivateDisplay); Qt's own offscreen platform has no OpenGL.
#pragma once

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <memory>
#include <string>

namespace viewer {

// The format every context of the viewer asks for.
QSurfaceFormat ViewerSurfaceFormat();

class OffscreenTarget {
 public:
  bool Create(int width, int height, std::string* error);
  // Makes the context current and binds the framebuffer.
  void Bind();
  QImage Grab();
  int width() const { return width_; }
  int height() const { return height_; }
  QOpenGLFramebufferObject* framebuffer() { return fbo_.get(); }

 private:
  QOffscreenSurface surface_;
  QOpenGLContext context_;
  std::unique_ptr<QOpenGLFramebufferObject> fbo_;
  int width_ = 0, height_ = 0;
};

}  // namespace viewer
