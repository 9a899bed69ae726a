/*
 * Shows the release notes in a resizable modal popup with a bold title, a read-only monospaced
 * text box and an OK button. ShowWhatsNew creates the window and its fonts, points the shared
 * g_state at its stack State, and runs a local message loop until Proc sees OK. Layout runs on
 * every resize and once after the children exist: it keeps OK in the bottom-right corner and
 * stretches the text box over the space above it. A quit message taken by the local loop is posted
 * again after cleanup.
 */
#include "whats_new.h"
#include "twips.h"

#include <algorithm>
#include <string>

namespace runefold::win {
namespace {

constexpr int kIdOk = IDOK, kIdText = 10;

// Newest version first; "|" marks every line break.
const wchar_t* const kReleaseNotes =
    L"Version 1.0.0 - 14 December 2026|"
    L"==================================|"
    L"  * First release of Runefold for 32-bit Windows, one file beside ZarnMathLIB.dll.|"
    L"  * Fonts, measurements and glyphs from GDI; the sheet's layout, metric tables and files|"
    L"    come from the same code as the Linux program.|"
    L"  * Saves BMP, 8-bit, 24-bit and 32-bit TGA and RAW images and the character widths as|"
    L"    INI, byte or placement+ABC tables.|"
    L"  * Batch mode (Runefold --help) and an atlas mode (Runefold atlas --help) with PNG pages,|"
    L"    BMFont descriptors and signed distance fields.|"
    L"  * Settings in Runefold.INI next to the program, or in %APPDATA%\\Runefold.";

struct State {
  HWND window = nullptr, title = nullptr, text = nullptr, ok = nullptr;
  HFONT titleFont = nullptr, textFont = nullptr;
  bool done = false;
};
// Valid only during ShowWhatsNew; Proc and Layout check it for null.
State* g_state = nullptr;

void Layout(HWND hwnd) {
  // WM_SIZE arrives while CreateWindowExW is still making the popup, before any child exists, so
  // Layout waits until OK has been created.
  if (!g_state || !g_state->ok) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  const int okW = Px(1215), okH = Px(375), margin = Px(120);
  // Example with a 400 × 380 client: OK is 81 × 25 at (311, 347), and the text box spans 384 × 299
  // from (8, 40).
  const int okLeft = client.right - okW - margin, okTop = client.bottom - okH - margin;
  MoveWindow(g_state->ok, okLeft, okTop, okW, okH, TRUE);
  // std::max keeps the sizes at zero when the popup is shrunk below its margins.
  MoveWindow(g_state->text, margin, Px(600), std::max(0, static_cast<int>(client.right) - 2 * margin),
             std::max(0, okTop - margin - Px(600)), TRUE);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      // Every WM_COMMAND returns 0; only OK's sets done.
      if (LOWORD(wp) == kIdOk && g_state) g_state->done = true;
      return 0;
    case WM_SIZE:
      Layout(hwnd);
      return 0;
    case WM_CLOSE:
      return 0;  // no title-bar buttons: OK ends it
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void ShowWhatsNew(HWND owner) {
  // The window class is registered once per process, on the first call.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"RunefoldWhatsNew";
    RegisterClassW(&wc);
    registered = true;
  }
  State state;
  g_state = &state;
  RECT o{};
  GetWindowRect(owner, &o);
  const int w = Px(6135), h = Px(5775);
  state.window = CreateWindowExW(0, L"RunefoldWhatsNew", L"Runefold", WS_POPUP | WS_CAPTION | WS_THICKFRAME,
                                 (o.left + o.right - w) / 2, (o.top + o.bottom - h) / 2, w, h, owner, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  state.titleFont = CreateFontW(-19, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
  state.textFont = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, L"Courier New");
  HINSTANCE instance = GetModuleHandleW(nullptr);
  state.title = CreateWindowExW(0, L"STATIC", L"What's New?", WS_CHILD | WS_VISIBLE, Px(120), Px(120), Px(3000), Px(375),
                                state.window, nullptr, instance, nullptr);
  std::wstring notes = kReleaseNotes;
  // Each "|" becomes CR LF, which a multiline edit control needs to break a line; searching again
  // from at + 2 skips the two inserted characters.
  for (std::size_t at = notes.find(L'|'); at != std::wstring::npos; at = notes.find(L'|', at + 2)) notes.replace(at, 1, L"\r\n");
  state.text = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", notes.c_str(),
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                               Px(120), Px(600), Px(5895), Px(4575), state.window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdText)), instance, nullptr);
  state.ok = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, Px(4800),
                             Px(5280), Px(1215), Px(375), state.window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdOk)), instance, nullptr);
  SendMessageW(state.title, WM_SETFONT, reinterpret_cast<WPARAM>(state.titleFont), FALSE);
  SendMessageW(state.text, WM_SETFONT, reinterpret_cast<WPARAM>(state.textFont), FALSE);
  SendMessageW(state.ok, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  Layout(state.window);
  EnableWindow(owner, FALSE);
  ShowWindow(state.window, SW_SHOW);
  // Focus starts on OK, so Enter or Space closes the notes at once.
  SetFocus(state.ok);
  MSG msg;
  bool quit = false;
  int quitCode = 0;
  while (!state.done) {
    // A WM_QUIT or an error ends the local loop; its wParam is kept as the exit code to post again
    // after cleanup.
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (IsDialogMessageW(state.window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner is re-enabled before the popup is destroyed and then activated, so focus returns to
  // the main window rather than another program.
  EnableWindow(owner, TRUE);
  DestroyWindow(state.window);
  DeleteObject(state.titleFont);
  DeleteObject(state.textFont);
  g_state = nullptr;
  SetActiveWindow(owner);
  if (quit) PostQuitMessage(quitCode);  // the program's own loop ends as well
}

}  // namespace runefold::win
