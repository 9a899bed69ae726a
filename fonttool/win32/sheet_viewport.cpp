/*
 * A child window that paints a GdiSheet's bitmap over a workspace-coloured background and scrolls
 * it with its own bars. Its functions share one static View. SetViewportSheet stores the sheet and
 * its starting scroll, and UpdateBars fits the positions and bar ranges to the client size. Scroll
 * applies bar clicks, and Paint uses the positions to place the bitmap. RegisterSheetViewport must
 * run before CreateSheetViewport.
 */
#include "sheet_viewport.h"

#include "gdi_sheet.h"

#include <algorithm>

namespace runefold::win {
namespace {

constexpr const wchar_t* kClass = L"RunefoldSheetViewport";

struct View {
  const GdiSheet* sheet = nullptr;
  int scrollX = 0;
  int scrollY = 0;
  // Size of the last sheet given to SetViewportSheet; a change of it resets the scroll positions.
  int shownSize = 0;
};

View& ViewOf(HWND hwnd) {
  // hwnd is ignored, so every viewport window would share this one state.
  static View view;  // the program has one viewport
  (void)hwnd;
  return view;
}

void UpdateBars(HWND hwnd) {
  View& v = ViewOf(hwnd);
  RECT r{};
  GetClientRect(hwnd, &r);
  const int size = v.sheet ? v.sheet->Size() : 0;
  for (int bar : {SB_HORZ, SB_VERT}) {
    const int free = bar == SB_HORZ ? r.right : r.bottom;
    int& pos = bar == SB_HORZ ? v.scrollX : v.scrollY;
    // Example: a 512-pixel sheet in a 300-pixel-wide client keeps scrollX within 0 to 212; a range
    // of 0..511 with a page of 300 lets the thumb reach exactly that.
    pos = std::clamp(pos, 0, std::max(0, size - free));
    // SIF_DISABLENOSCROLL keeps a bar shown but disabled when the sheet fits, instead of hiding
    // it.
    SCROLLINFO si{sizeof si, SIF_ALL | SIF_DISABLENOSCROLL, 0, std::max(0, size - 1), static_cast<UINT>(free), pos, 0};
    SetScrollInfo(hwnd, bar, &si, TRUE);
    EnableScrollBar(hwnd, bar, size > free ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  }
}

void Scroll(HWND hwnd, int bar, int request) {
  View& v = ViewOf(hwnd);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, bar, &si);
  int pos = si.nPos;
  switch (request) {
    // Arrow clicks move 16 pixels; page clicks move one visible width.
    case SB_LINEUP: pos -= 16; break;
    case SB_LINEDOWN: pos += 16; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    default: break;
  }
  // nMax - nPage + 1 equals the sheet size minus the visible width, the same upper bound
  // UpdateBars uses.
  pos = std::clamp(pos, 0, std::max(0, si.nMax - static_cast<int>(si.nPage) + 1));
  (bar == SB_HORZ ? v.scrollX : v.scrollY) = pos;
  SetScrollPos(hwnd, bar, pos, TRUE);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void Paint(HWND hwnd) {
  View& v = ViewOf(hwnd);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r{};
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_APPWORKSPACE));
  if (v.sheet && v.sheet->Dc()) {
    const int size = v.sheet->Size();
    // Each axis is placed on its own: a 512-pixel sheet in a 600-pixel-wide client starts at x =
    // 44, while in a 300-pixel one it starts at minus scrollX.
    const int left = size <= r.right ? (r.right - size) / 2 : -v.scrollX;
    const int top = size <= r.bottom ? (r.bottom - size) / 2 : -v.scrollY;
    BitBlt(dc, left, top, size, size, v.sheet->Dc(), 0, 0, SRCCOPY);
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ViewportProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client itself, so skipping the erase avoids flicker.
      return 1;
    case WM_SIZE:
      UpdateBars(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_HSCROLL:
      Scroll(hwnd, SB_HORZ, LOWORD(wp));
      return 0;
    case WM_VSCROLL:
      Scroll(hwnd, SB_VERT, LOWORD(wp));
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterSheetViewport(HINSTANCE instance) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ViewportProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
}

HWND CreateSheetViewport(HWND parent, int x, int y) {
  return CreateWindowExW(WS_EX_CLIENTEDGE, kClass, L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, x, y, 100, 100,
                         parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void SetViewportSheet(HWND viewport, const GdiSheet* sheet) {
  View& v = ViewOf(viewport);
  const int size = sheet ? sheet->Size() : 0;
  if (size != v.shownSize) {
    // A sheet of a new size opens centred, scrolled halfway where it is larger than the view.
    RECT r{};
    GetClientRect(viewport, &r);
    // Example: a 1024-pixel sheet in a 400-pixel-wide client starts at scrollX 312; a redraw at
    // the same size keeps the current positions.
    v.scrollX = std::max(0, (size - static_cast<int>(r.right)) / 2);
    v.scrollY = std::max(0, (size - static_cast<int>(r.bottom)) / 2);
    v.shownSize = size;
  }
  v.sheet = sheet;
  // A null sheet counts as size 0: both bars are disabled and only the background is painted.
  UpdateBars(viewport);
  InvalidateRect(viewport, nullptr, FALSE);
}

}  // namespace runefold::win
