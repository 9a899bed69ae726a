/*
 * Asks, in a small modal popup, whether texture images take their origin at the top-left or the
 * bottom-right corner, and returns 0 or 1. AskTextureOrigin reads the last answer from the
 * settings file and builds the window: two picture push-buttons acting as one radio group, plus
 * OK. It then runs its own message loop until DialogProc sets the shared Dialog's done flag. The
 * answer is read back from the first button's check state and written to the settings file before
 * returning.
 */
#include "origin_dialog.h"
#include "twips.h"

#include "number_format.h"
#include "win_settings.h"

namespace runefold::win {
namespace {

constexpr int kIdTopLeft = 10, kIdBottomRight = 11;

struct Dialog {
  HWND window = nullptr;
  HWND options[2] = {};
  bool done = false;
};

// Lets DialogProc reach the Dialog that lives on AskTextureOrigin's stack; it is set only while
// that call runs, and messages arriving without it fall through to default handling.
Dialog* g_dialog = nullptr;

// "ORIGIN_TL" / "ORIGIN_BR" (96 x 96): a sheet with its first pixel marked in that corner.
HBITMAP DrawOriginBitmap(bool bottomRight) {
  // The bitmap is made compatible with the screen, not with the memory DC, which would give a
  // one-bit monochrome bitmap; the caller owns and deletes the result.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 96, 96);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, 96, 96};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  const RECT sheet{12, 12, 84, 84};
  FillRect(dc, &sheet, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HBRUSH mark = CreateSolidBrush(RGB(255, 255, 0));
  // The 18-pixel yellow mark sits inside the 72-pixel black sheet, at its top-left or bottom-right
  // corner.
  const RECT corner = bottomRight ? RECT{66, 66, 84, 84} : RECT{12, 12, 30, 30};
  FillRect(dc, &corner, mark);
  DeleteObject(mark);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

LRESULT CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK && g_dialog) {
    g_dialog->done = true;
    return 0;
  }
  if (msg == WM_CLOSE) return 0;  // no title-bar buttons: only OK ends the dialog
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int AskTextureOrigin(HWND owner, const std::wstring& settingsPath) {
  // The window class is registered once per process, on the first call.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DialogProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"RunefoldOrigin";
    RegisterClassW(&wc);
    registered = true;
  }
  IniText ini = LoadSettingsFile(settingsPath);
  // A missing key reads as "0"; any stored number that rounds to nonzero preselects bottom right.
  const int stored = RoundToInt32(LeadingNumber(ini.Value(kSettingsSection, "Origin").value_or("0")));
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  // Twips to pixels: 4830 gives (4830 + 7) / 15 = 322 wide and 3525 gives 235 high; the position
  // centres the popup on the owner's window rectangle.
  const int w = Px(4830), h = Px(3525);
  Dialog dialog;
  g_dialog = &dialog;
  dialog.window = CreateWindowExW(WS_EX_DLGMODALFRAME, L"RunefoldOrigin", L"Texture Origin", WS_POPUP | WS_CAPTION,
                                  (ownerRect.left + ownerRect.right - w) / 2, (ownerRect.top + ownerRect.bottom - h) / 2,
                                  w, h, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Verdana");
  auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int cw, int ch, int id) {
    HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, Px(x), Px(y), Px(cw), Px(ch), dialog.window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
  };
  child(L"STATIC", L"Top Left ", 0, 240, 240, 1935, 255, 0);
  child(L"STATIC", L"Bottom Right", 0, 2640, 240, 1935, 255, 0);
  HBITMAP pictures[2] = {DrawOriginBitmap(false), DrawOriginBitmap(true)};
  // WS_GROUP here starts the radio group and WS_GROUP on OK ends it, so the automatic radio
  // behaviour unchecks only the other picture button.
  dialog.options[0] = child(L"BUTTON", L"", BS_AUTORADIOBUTTON | BS_PUSHLIKE | BS_BITMAP | WS_GROUP | WS_TABSTOP, 240, 600, 1935, 1935, kIdTopLeft);
  dialog.options[1] = child(L"BUTTON", L"", BS_AUTORADIOBUTTON | BS_PUSHLIKE | BS_BITMAP, 2640, 600, 1935, 1935, kIdBottomRight);
  for (int k = 0; k < 2; ++k)
    SendMessageW(dialog.options[k], BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(pictures[k]));
  SendMessageW(dialog.options[stored == 0 ? 0 : 1], BM_SETCHECK, BST_CHECKED, 0);
  child(L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 3360, 2880, 1215, 375, IDOK);

  // Disabling the owner makes the popup modal; the owner is re-enabled before the popup is
  // destroyed so activation can return to it.
  EnableWindow(owner, FALSE);
  ShowWindow(dialog.window, SW_SHOW);
  MSG msg;
  // IsDialogMessageW supplies Tab, arrow and Enter handling; Enter presses the default OK button,
  // whose WM_COMMAND ends the loop. A WM_QUIT or an error from GetMessageW also ends it.
  while (!dialog.done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(dialog.window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The result is read before DestroyWindow, while the button still exists; an unchecked first
  // button means 1.
  const int result = SendMessageW(dialog.options[0], BM_GETCHECK, 0, 0) == BST_CHECKED ? 0 : 1;
  EnableWindow(owner, TRUE);
  DestroyWindow(dialog.window);
  g_dialog = nullptr;
  // The bitmaps and the font are freed only after the buttons that show them are gone.
  for (HBITMAP b : pictures) DeleteObject(b);
  DeleteObject(font);
  // The file is re-read so that only the Origin key changes, on top of the file's contents at save
  // time.
  ini = LoadSettingsFile(settingsPath);
  ini.SetValue(kSettingsSection, "Origin", std::to_string(result));
  SaveSettingsFile(settingsPath, ini);
  return result;
}

}  // namespace runefold::win
