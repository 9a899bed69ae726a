// The updater's window on Windows: Win32 controls placed as the window's design gives them
// (twips at 15 to the pixel). What the window does lives in core/update_controller.h; this
// class draws what the controller says and forwards clicks, a timer and the closing.
#pragma once

#include <windows.h>

#include <map>
#include <memory>

#include "core/update_controller.h"

namespace zarnx {

class Form1Window : private UpdaterView {
 public:
  Form1Window(UpdaterSettings settings, UpdaterPlaces places, std::string programFile,
              UpdaterHooks hooks);
  ~Form1Window() override;

  // Creates and shows the window; false when no window can be made (no display).
  bool Create(HINSTANCE instance, int show);
  HWND Handle() const { return hwnd_; }
  UpdaterController& Controller() { return *controller_; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void BuildControls();
  HWND Add(Control control, const char* kind, const char* text, DWORD style, RECT place, bool bold);

  // UpdaterView
  void SetText(Control control, const std::string& text) override;
  void SetVisible(Control control, bool visible) override;
  void SetEnabled(Control control, bool enabled) override;
  void SetProgress(std::int64_t shown, std::int64_t total) override;
  void SetPolling(bool on) override;

  std::unique_ptr<UpdaterController> controller_;
  HWND hwnd_ = nullptr;
  HFONT normal_ = nullptr;
  HFONT bold_ = nullptr;
  HBRUSH fill_ = nullptr;
  std::map<Control, HWND> controls_;
  HWND banner_ = nullptr;
  HWND track_ = nullptr;
  HWND bar_ = nullptr;
};

}  // namespace zarnx
