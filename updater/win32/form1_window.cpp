#include "win32/form1_window.h"

namespace zarnx {
namespace {

constexpr char kClassName[] = "ZarnXUpdaterForm1";
constexpr UINT_PTR kPollTimer = 1;
constexpr int kCommand1 = 101;  // Check New Versions
constexpr int kCommand2 = 102;  // Cancel Download
constexpr int kCommand3 = 103;  // EXIT

constexpr int Px(int twips) { return (twips + 7) / 15; }
RECT Tw(int x, int y, int w, int h) { return RECT{Px(x), Px(y), Px(w), Px(h)}; }  // x, y, w, h

HFONT SansSerif(bool bold) {
  // 8.25 points at 96 dots per inch: 11 pixels.
  return ::CreateFontA(-11, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
}

}  // namespace

Form1Window::Form1Window(UpdaterSettings settings, UpdaterPlaces places, std::string programFile,
                         UpdaterHooks hooks) {
  controller_ = std::make_unique<UpdaterController>(std::move(settings), std::move(places),
                                                    std::move(programFile),
                                                    static_cast<UpdaterView&>(*this),
                                                    std::move(hooks));
}

Form1Window::~Form1Window() {
  controller_.reset();
  if (hwnd_) ::DestroyWindow(hwnd_);
  if (normal_) ::DeleteObject(normal_);
  if (bold_) ::DeleteObject(bold_);
  if (fill_) ::DeleteObject(fill_);
}

bool Form1Window::Create(HINSTANCE instance, int show) {
  WNDCLASSEXA type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = Procedure;
  type.hInstance = instance;
  type.hIcon = ::LoadIconA(instance, MAKEINTRESOURCEA(1));
  if (!type.hIcon) type.hIcon = ::LoadIconA(nullptr, MAKEINTRESOURCEA(32512));  // IDI_APPLICATION
  type.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));              // IDC_ARROW
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  type.lpszClassName = kClassName;
  ::RegisterClassExA(&type);

  normal_ = SansSerif(false);
  bold_ = SansSerif(true);
  fill_ = ::CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, Px(6000), Px(6255)};
  ::AdjustWindowRect(&frame, style, FALSE);
  hwnd_ = ::CreateWindowExA(0, kClassName, kWindowCaption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            instance, this);
  if (!hwnd_) return false;
  BuildControls();
  controller_->Start();
  ::ShowWindow(hwnd_, show);
  ::UpdateWindow(hwnd_);
  return true;
}

HWND Form1Window::Add(Control control, const char* kind, const char* text, DWORD style,
                      RECT place, bool bold) {
  HWND child = ::CreateWindowExA(0, kind, text, WS_CHILD | WS_VISIBLE | style, place.left,
                                 place.top, place.right, place.bottom, hwnd_, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
  ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(bold ? bold_ : normal_), FALSE);
  if (static_cast<int>(control) >= 0) controls_[control] = child;
  return child;
}

void Form1Window::BuildControls() {
  constexpr auto kNone = static_cast<Control>(-1);
  // Frames are drawn behind their contents: group boxes first.
  banner_ = Add(kNone, "STATIC", "", SS_OWNERDRAW, Tw(32, 0, 5880, 1410), false);
  Add(kNone, "BUTTON", "ZarnX Current Satus", BS_GROUPBOX, Tw(0, 1440, 2535, 3495), false);
  Add(Control::Frame2, "BUTTON", "ZarnX update status", BS_GROUPBOX, Tw(2520, 1440, 3375, 3495), false);
  Add(Control::Frame3, "BUTTON", "Download Status", BS_GROUPBOX,
      Tw(2520 + 120, 1440 + 1320, 3135, 2055), false);

  // Frame1's contents, at the frame's place plus their own.
  const auto in1 = [](int x, int y, int w, int h) { return Tw(x, 1440 + y, w, h); };
  Add(kNone, "STATIC", "Engine Version:", 0, in1(120, 360, 1440, 240), true);
  Add(Control::Label2, "STATIC", "", 0, in1(1560, 360, 855, 375), false);
  Add(Control::Label13, "STATIC", "", 0, in1(120, 600, 2295, 375), false);
  Add(Control::Text2, "EDIT", "", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_BORDER | WS_VSCROLL,
      in1(120, 1080, 2295, 2055), false);

  const auto in2 = [](int x, int y, int w, int h) { return Tw(2520 + x, 1440 + y, w, h); };
  Add(Control::Label4, "STATIC", "New Engine Version:", 0, in2(120, 360, 1800, 240), true);
  Add(Control::Label3, "STATIC", "", 0, in2(1920, 360, 3375 - 1920 - 120, 375), false);

  const int inner = 3135 - 120;  // value labels run to the frame's right margin
  const auto in3 = [](int x, int y, int w, int h) { return Tw(2640 + x, 2760 + y, w, h); };
  Add(Control::Label6, "STATIC", "File Size:", 0, in3(120, 360, 960, 240), true);
  Add(Control::Label5, "STATIC", "", 0, in3(1080, 360, inner - 1080, 375), false);
  Add(Control::Label8, "STATIC", "Percent Done:", 0, in3(120, 720, 1320, 240), true);
  Add(Control::Label7, "STATIC", "", 0, in3(1440, 720, inner - 1440, 375), false);
  Add(Control::Label10, "STATIC", "Download Speed:", 0, in3(120, 1080, 1560, 240), true);
  Add(Control::Label9, "STATIC", "", 0, in3(1680, 1080, inner - 1680, 375), false);
  Add(Control::Label12, "STATIC", "Status:", 0, in3(120, 1440, 720, 240), true);
  Add(Control::Label11, "STATIC", "", 0, in3(840, 1440, inner - 840, 375), false);

  ::SetWindowLongPtrA(Add(Control::Command1, "BUTTON", "Check New Versions", BS_PUSHBUTTON,
                          Tw(120, 5040, 2295, 615), false),
                      GWLP_ID, kCommand1);
  ::SetWindowLongPtrA(Add(Control::Command3, "BUTTON", "EXIT", BS_PUSHBUTTON,
                          Tw(2520, 5040, 1215, 615), false),
                      GWLP_ID, kCommand3);
  ::SetWindowLongPtrA(Add(Control::Command2, "BUTTON", "Cancel Download", BS_PUSHBUTTON,
                          Tw(3840, 5040, 1815, 615), false),
                      GWLP_ID, kCommand2);

  track_ = Add(kNone, "STATIC", "", SS_SUNKEN, Tw(120, 5760, 5775, 375), false);
  bar_ = Add(kNone, "STATIC", "", 0, RECT{Px(120) + 1, Px(5760) + 1, Px(15), Px(375) - 2}, false);
}

void Form1Window::SetText(Control control, const std::string& text) {
  if (auto it = controls_.find(control); it != controls_.end()) {
    // Edit controls break lines only at CR LF.
    std::string shown;
    for (char c : text) {
      if (c == '\n' && control == Control::Text2) shown.push_back('\r');
      shown.push_back(c);
    }
    ::SetWindowTextA(it->second, shown.c_str());
  }
}

void Form1Window::SetVisible(Control control, bool visible) {
  if (auto it = controls_.find(control); it != controls_.end())
    ::ShowWindow(it->second, visible ? SW_SHOW : SW_HIDE);
}

void Form1Window::SetEnabled(Control control, bool enabled) {
  if (auto it = controls_.find(control); it != controls_.end())
    ::EnableWindow(it->second, enabled ? TRUE : FALSE);
}

void Form1Window::SetProgress(std::int64_t shown, std::int64_t total) {
  if (!bar_) return;
  const int track = Px(5775) - 2;
  const int width = total > 0 ? static_cast<int>(track * shown / total) : 0;
  ::SetWindowPos(bar_, nullptr, 0, 0, width > Px(15) ? width : Px(15), Px(375) - 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form1Window::SetPolling(bool on) {
  if (!hwnd_) return;
  if (on) ::SetTimer(hwnd_, kPollTimer, kRefreshIntervalMs, nullptr);
  else ::KillTimer(hwnd_, kPollTimer);
}

LRESULT CALLBACK Form1Window::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Form1Window*>(create->lpCreateParams)->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<Form1Window*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  return self ? self->Handle(message, wparam, lparam)
              : ::DefWindowProcA(hwnd, message, wparam, lparam);
}

LRESULT Form1Window::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case kCommand1: controller_->CheckClicked(); return 0;
        case kCommand2: controller_->CancelClicked(); return 0;
        case kCommand3: ::PostMessageA(hwnd_, WM_CLOSE, 0, 0); return 0;
      }
      break;
    case WM_TIMER:
      if (wparam == kPollTimer) controller_->Poll();
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lparam) == bar_) return reinterpret_cast<LRESULT>(fill_);
      break;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
      if (item->hwndItem != banner_) break;
      // The banner: the engine's name on a dark band, drawn rather than stored.
      HBRUSH band = ::CreateSolidBrush(RGB(24, 32, 64));
      ::FillRect(item->hDC, &item->rcItem, band);
      ::DeleteObject(band);
      HFONT title = ::CreateFontA(-40, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                  DEFAULT_PITCH | FF_SWISS, "Arial");
      HGDIOBJ old = ::SelectObject(item->hDC, title);
      ::SetBkMode(item->hDC, TRANSPARENT);
      ::SetTextColor(item->hDC, RGB(240, 200, 80));
      RECT text = item->rcItem;
      ::DrawTextA(item->hDC, "ZarnX Updater", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      ::SelectObject(item->hDC, old);
      ::DeleteObject(title);
      return TRUE;
    }
    case WM_CLOSE:
      controller_->Closing();
      ::DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      ::KillTimer(hwnd_, kPollTimer);
      hwnd_ = nullptr;
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcA(hwnd_, message, wparam, lparam);
}

}  // namespace zarnx
