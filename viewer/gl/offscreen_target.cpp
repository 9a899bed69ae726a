/*
 * Creates a windowless OpenGL 3.3 core context and a framebuffer object to draw into. Create must
 * succeed before Bind or Grab is called, and Create leaves the context current with its own
 * framebuffer.
 */
#include "offscreen_target.h"

#include <QOpenGLFunctions>

namespace viewer {

QSurfaceFormat ViewerSurfaceFormat() {
  QSurfaceFormat f;
  f.setVersion(3, 3);
  f.setProfile(QSurfaceFormat::CoreProfile);
  f.setDepthBufferSize(24);
  f.setSwapInterval(0);  // frame rates are measured, not held to the screen's refresh
  return f;
}

bool OffscreenTarget::Create(int width, int height, std::string* error) {
  surface_.setFormat(ViewerSurfaceFormat());
  surface_.create();
  context_.setFormat(ViewerSurfaceFormat());
  if (!context_.create() || !context_.makeCurrent(&surface_)) {
    if (error) *error = "no OpenGL context (is there a display?)";
    return false;
  }
  const QSurfaceFormat got = context_.format();
  // The context can come back with a lower version than asked for. Packing the version as major *
  // 10 + minor turns 3.3 into 33 and 4.1 into 41, so any version below 3.3 fails here.
  if (got.majorVersion() * 10 + got.minorVersion() < 33) {
    if (error) *error = "OpenGL 3.3 is not available";
    return false;
  }
  // Needs the context made current above; the Depth attachment gives the level's depth test a
  // buffer.
  fbo_ = std::make_unique<QOpenGLFramebufferObject>(width, height, QOpenGLFramebufferObject::Depth);
  if (!fbo_->isValid()) {
    if (error) *error = "no framebuffer object";
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void OffscreenTarget::Bind() {
  context_.makeCurrent(&surface_);
  fbo_->bind();
}

QImage OffscreenTarget::Grab() {
  Bind();
  // Waits for all queued drawing to finish before the pixels are read back.
  context_.functions()->glFinish();
  // Format_RGB32 stores every pixel as 0xffRRGGBB, so the picture is opaque whatever alpha the
  // blended draws left.
  return fbo_->toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace viewer
