// Headless drawing: OpenGL here needs an X server (Qt's offscreen platform has no OpenGL and no
// DRM device exists), so where there is no display the viewer starts its own Xvfb on a free
// display number and stops it again when done.
#pragma once

#include <sys/types.h>

#include <string>

namespace viewer {

class PrivateDisplay {
 public:
  PrivateDisplay() = default;
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // True when there is no display to draw on ($DISPLAY and $WAYLAND_DISPLAY unset).
  static bool Needed();
  // Starts Xvfb (screen width x height, 24-bit) and points $DISPLAY at it; false with a reason.
  bool Start(int width, int height, std::string* error);
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

}  // namespace viewer
