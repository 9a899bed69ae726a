/*
 * Runs the program's single main window. One global Window g holds every control handle, the
 * user's current choices, and the sheet bitmap and metric tables they produce. RunMainWindow
 * builds the menu, window and controls and loads the stored settings while g.loading makes Redraw
 * do nothing. The first activation clears that flag, draws once and posts a message that shows the
 * release notes. From then on, control notifications reach OnCommand, which updates g and calls
 * Redraw. Redraw reads the controls through CurrentSettings, renders into g.sheet and g.tables,
 * and hands the sheet to the viewport. The save and copy commands read from those two objects, and
 * settings are written back when the window closes.
 */
#include "main_window.h"
#include "twips.h"

#include "font_list.h"
#include "gdi_sheet.h"
#include "image_encoding.h"
#include "metrics_encoding.h"
#include "number_format.h"
#include "origin_dialog.h"
#include "sheet_viewport.h"
#include "tool_bitmaps.h"
#include "win_files.h"
#include "win_settings.h"
#include "whats_new.h"
#include "win_text.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace runefold::win {
namespace {

// The form's positions and sizes are in twips; 15 twips make a pixel at 96 dots per inch.

enum : int {
  // Each per-set control id is a base plus the set index 0 or 1, so bases step by two; kIdFonts+1
  // (101) is set 2's font list. Menu ids run consecutively from their base so that OnCommand can
  // subtract the base to get an index.
  kIdFonts = 100, kIdSize = 102, kIdAuto = 104, kIdBold = 106, kIdItalic = 108, kIdUnderline = 110,
  kIdAlign = 112, kIdBackground = 120, kIdForeground = 121, kIdTexture = 122, kIdGrid = 123, kIdGridColor = 124,
  kMenuSave = 1000, kMenuMetrics = 1010, kMenuExit = 1020, kMenuCopy = 1030, kMenuCharSet = 1040,
  kMenuSmoothing = 1050, kMenuWhatsNew = 1060, kMenuAbout = 1061, kMenuJustify = 1070,
  // This is a private message, posted after the first activation.
  kWelcomeUser = WM_APP + 1,
};

// Per-set arrays are indexed by font set 0 or 1. In bitmaps, entries 0 to 2 are bold, italic and
// underline, 3 is left, 4 is right and 5 is centre, following the order in CreateControls.
// rememberedSize holds a size box's number at focus or Enter, so that leaving the box redraws only
// after a change.
struct Window {
  HWND main = nullptr;
  HFONT uiFont = nullptr;
  std::array<HWND, 2> frame{}, fonts{}, size{}, autoSize{}, shape{}, bold{}, italic{}, underline{}, align{};
  HWND colorsFrame = nullptr, textureFrame = nullptr, gridFrame = nullptr, separator = nullptr;
  HWND background = nullptr, foreground = nullptr, texture = nullptr, grid = nullptr, gridColor = nullptr;
  HWND gridLabel = nullptr, viewport = nullptr;
  HMENU menu = nullptr;
  std::array<HBITMAP, 6> bitmaps{};
  // These colours are replaced by the loaded settings before anything is drawn.
  std::array<COLORREF, 3> colors{0x000000, 0xFFFFFF, 0x00FFFF};  // background, foreground, grid
  std::array<bool, 2> autoOn{true, true};
  std::array<int, 2> alignment{kAlignCenter, kAlignCenter};
  std::array<double, 2> rememberedSize{};
  CharSetMode mode = CharSetMode::TwoFont;
  bool smoothing = false;
  // While this is true, Redraw returns at once, so start-up can set every control without
  // rendering repeatedly.
  bool loading = true;
  // This guards Redraw against being entered again while a render is running.
  bool drawing = false;
  GdiSheet sheet;
  SheetTables tables;
  std::wstring settingsPath;
};

Window g;

// Positions and sizes are given in twips and converted by Px. For a child window the HMENU
// argument carries the control id.
HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
  HWND hwnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, Px(x), Px(y), Px(w), Px(h), g.main,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(g.uiFont), FALSE);
  return hwnd;
}

std::wstring TextOf(HWND hwnd) {
  // The extra character leaves room for the terminator. The string is then shrunk to the count
  // GetWindowTextW actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void SetChecked(HWND button, bool on) { SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
void CheckMenu(int id, bool on) { CheckMenuItem(g.menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }
double SizeNumber(int set) { return LeadingNumber(Utf8(TextOf(g.size[static_cast<std::size_t>(set)]))); }

// Every control of font set 1's frame takes the frame's state, then the frame itself.
void EnableFontSet(int set, bool enabled) {
  const auto i = static_cast<std::size_t>(set);
  for (HWND h : {g.fonts[i], g.autoSize[i], g.shape[i], g.bold[i], g.italic[i], g.underline[i], g.align[i]})
    EnableWindow(h, enabled);
  EnableWindow(g.size[i], enabled && !g.autoOn[i]);
  EnableWindow(g.frame[i], enabled);
}

void EnableGridFrame(bool enabled) {
  for (HWND h : {g.gridLabel, g.gridColor, g.gridFrame}) EnableWindow(h, enabled);
}

// Settings are read from the controls each time, not from stored state.
WinSheetSettings CurrentSettings() {
  WinSheetSettings s;
  s.mode = g.mode;
  s.fontSmoothing = g.smoothing;
  for (std::size_t i = 0; i < 2; ++i) {
    auto& set = s.sets[i];
    set.face = Utf8(TextOf(g.fonts[i]));
    set.sizeText = Utf8(TextOf(g.size[i]));
    set.bold = Checked(g.bold[i]);
    set.italic = Checked(g.italic[i]);
    set.underline = Checked(g.underline[i]);
    set.autoSize = g.autoOn[i];
    set.align = g.alignment[i];
  }
  const LRESULT index = SendMessageW(g.texture, CB_GETCURSEL, 0, 0);
  // Any selection outside 0 to 5, such as CB_ERR (-1) when nothing is selected, falls back to
  // entry 3 of the texture sizes.
  s.textureSize = kTextureSizes[static_cast<std::size_t>(index >= 0 && index < 6 ? index : 3)];
  s.background = g.colors[0];
  s.foreground = g.colors[1];
  s.gridColor = g.colors[2];
  s.drawGrid = Checked(g.grid);
  return s;
}

void Redraw() {
  if (g.loading || g.drawing) return;
  g.drawing = true;
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
  const GdiReport report = RenderFontSheet(CurrentSettings(), g.sheet, g.tables);
  for (std::size_t i = 0; i < 2; ++i) {
    // The size chosen automatically is written back, so the box always shows the size that was
    // drawn.
    if (report.fittedSize[i]) SetWindowTextW(g.size[i], Wide(SizeString(*report.fittedSize[i])).c_str());
  }
  SetViewportSheet(g.viewport, &g.sheet);
  SetCursor(old);
  g.drawing = false;
}

void SetAutoSize(int set, bool on) {
  const auto i = static_cast<std::size_t>(set);
  // While loading, the value is applied even when it equals the current one, so the check box and
  // the size box match the loaded setting.
  if (on == g.autoOn[i] && !g.loading) return;
  g.autoOn[i] = on;
  SetChecked(g.autoSize[i], on);
  // The size box is enabled only when automatic sizing is off and the set's frame is enabled.
  EnableWindow(g.size[i], !on && IsWindowEnabled(g.frame[i]));
  Redraw();
}

void SetAlign(int set, int value) {
  const auto i = static_cast<std::size_t>(set);
  if (value == g.alignment[i] && !g.loading) return;
  g.alignment[i] = value;
  // A value outside 0 to 2 is still stored, but the button keeps its picture.
  if (value >= 0 && value <= 2) {
    const HBITMAP picture = g.bitmaps[static_cast<std::size_t>(value == kAlignLeft ? 3 : value == kAlignRight ? 4 : 5)];
    SendMessageW(g.align[i], BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
  }
  Redraw();
}

// SetMode does not redraw; the menu handler redraws after calling it. Full mode disables set 2's
// controls.
void SetMode(CharSetMode mode) {
  g.mode = mode;
  CheckMenu(kMenuCharSet, mode == CharSetMode::TwoFont);
  CheckMenu(kMenuCharSet + 1, mode != CharSetMode::TwoFont);
  EnableFontSet(1, mode == CharSetMode::TwoFont);
}

void SetSmoothing(bool on) {
  g.smoothing = on;
  CheckMenu(kMenuSmoothing, on);
  CheckMenu(kMenuSmoothing + 1, !on);
  Redraw();
}

// The five save items must stay in the order of ImageFormat, because SaveImage casts the item's
// index to that enum.
HMENU BuildMenu() {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  const wchar_t* saves[] = {L"&Save BMP", L"Save &8-bit TGA", L"Save &24-bit TGA (RGB)", L"Save &32-bit TGA (RGBA)", L"Save &RAW"};
  for (int k = 0; k < 5; ++k) AppendMenuW(file, MF_STRING, static_cast<UINT_PTR>(kMenuSave + k), saves[k]);
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  const wchar_t* metrics[] = {L"Save &Font Widths (INI Format)", L"Save &Font Widths (Byte Format)",
                              L"Save &Font Widths (L+W+ABC Format)"};
  for (int k = 0; k < 3; ++k) AppendMenuW(file, MF_STRING, static_cast<UINT_PTR>(kMenuMetrics + k), metrics[k]);
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kMenuExit, L"E&xit");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  HMENU edit = CreatePopupMenu();
  AppendMenuW(edit, MF_STRING, kMenuCopy, L"&Copy\tCtrl+C");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
  HMENU charSet = CreatePopupMenu();
  AppendMenuW(charSet, MF_STRING, kMenuCharSet, L"&Paxu Two-Font Texture (32-159 x2)");
  AppendMenuW(charSet, MF_STRING, kMenuCharSet + 1, L"Full &ASCII Character Set (0-255)");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(charSet), L"&Character Set");
  HMENU smoothing = CreatePopupMenu();
  AppendMenuW(smoothing, MF_STRING, kMenuSmoothing, L"&Enable (Default)");
  AppendMenuW(smoothing, MF_STRING, kMenuSmoothing + 1, L"Disable");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(smoothing), L"Font &Smoothing");
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, kMenuWhatsNew, L"Whats &New");
  AppendMenuW(help, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(help, MF_STRING, kMenuAbout, L"&About\tF1");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
  return bar;
}

void CreateControls() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // The controls use the system's message font.
  g.uiFont = CreateFontIndirectW(&metrics.lfMessageFont);
  const ToolBitmap kinds[] = {ToolBitmap::Bold, ToolBitmap::Italic, ToolBitmap::Underline,
                              ToolBitmap::Left, ToolBitmap::Right, ToolBitmap::Center};
  for (std::size_t k = 0; k < 6; ++k) g.bitmaps[k] = DrawToolBitmap(kinds[k]);

  g.separator = Child(L"STATIC", L"", SS_ETCHEDHORZ, 960, 0, 8490, 30, 0);
  for (int i = 0; i < 2; ++i) {
    const auto s = static_cast<std::size_t>(i);
    const int fx = 120, fy = i == 0 ? 120 : 960;
    g.frame[s] = Child(L"BUTTON", i == 0 ? L"Font &1" : L"Font &2", BS_GROUPBOX, fx, fy, 4455, 735, 0);
    // For a combo box, the height includes the dropped-down list.
    g.fonts[s] = Child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, fx + 120, fy + 240, 1695, 4000, kIdFonts + i);
    g.shape[s] = Child(L"STATIC", L"", SS_SUNKEN, fx + 1875, fy + 180, 885, 420, 0);
    g.size[s] = Child(L"EDIT", L"", ES_CENTER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, fx + 1920, fy + 240, 495, 285, kIdSize + i);
    // A plain BS_CHECKBOX does not toggle itself. The check changes only through SetAutoSize,
    // called from OnCommand, which keeps g.autoOn in step.
    g.autoSize[s] = Child(L"BUTTON", L"", BS_CHECKBOX | WS_TABSTOP, fx + 2490, fy + 300, 180, 195, kIdAuto + i);
    g.bold[s] = Child(L"BUTTON", L"", BS_AUTOCHECKBOX | BS_PUSHLIKE | BS_BITMAP | WS_TABSTOP, fx + 2880, fy + 255, 315, 315, kIdBold + i);
    g.italic[s] = Child(L"BUTTON", L"", BS_AUTOCHECKBOX | BS_PUSHLIKE | BS_BITMAP | WS_TABSTOP, fx + 3240, fy + 255, 315, 315, kIdItalic + i);
    g.underline[s] = Child(L"BUTTON", L"", BS_AUTOCHECKBOX | BS_PUSHLIKE | BS_BITMAP | WS_TABSTOP, fx + 3600, fy + 255, 315, 315, kIdUnderline + i);
    // Clicking this button opens the alignment menu; it holds no state of its own.
    g.align[s] = Child(L"BUTTON", L"", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, fx + 3960, fy + 255, 315, 315, kIdAlign + i);
    SendMessageW(g.bold[s], BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(g.bitmaps[0]));
    SendMessageW(g.italic[s], BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(g.bitmaps[1]));
    SendMessageW(g.underline[s], BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(g.bitmaps[2]));
  }
  g.colorsFrame = Child(L"BUTTON", L"&Texture Colors", BS_GROUPBOX, 4680, 120, 3735, 735, 0);
  Child(L"STATIC", L"Background", 0, 4680 + 240, 120 + 330, 1000, 255, 0);
  g.background = Child(L"BUTTON", L"", BS_OWNERDRAW | WS_TABSTOP, 4680 + 1320, 120 + 240, 495, 375, kIdBackground);
  Child(L"STATIC", L"Foreground", 0, 4680 + 2040, 120 + 330, 900, 255, 0);
  g.foreground = Child(L"BUTTON", L"", BS_OWNERDRAW | WS_TABSTOP, 4680 + 3000, 120 + 240, 495, 375, kIdForeground);
  g.textureFrame = Child(L"BUTTON", L"Texture Si&ze", BS_GROUPBOX, 4680, 960, 1935, 735, 0);
  g.texture = Child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 4680 + 240, 960 + 255, 1575, 2000, kIdTexture);
  for (int size : kTextureSizes) {
    const std::wstring item = std::to_wstring(size) + L" x " + std::to_wstring(size);
    SendMessageW(g.texture, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  g.grid = Child(L"BUTTON", L"&Grid", BS_AUTOCHECKBOX | WS_TABSTOP, 6840, 960, 615, 255, kIdGrid);
  g.gridFrame = Child(L"BUTTON", L"", BS_GROUPBOX, 6720, 960, 1695, 735, 0);
  g.gridLabel = Child(L"STATIC", L"Color", 0, 6720 + 360, 960 + 360, 450, 255, 0);
  g.gridColor = Child(L"BUTTON", L"", BS_OWNERDRAW | WS_TABSTOP, 6720 + 840, 960 + 240, 495, 375, kIdGridColor);
  // The grid check box lies over the frame's top edge: it must be drawn above the frame.
  SetWindowPos(g.grid, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The viewport starts 1800 twips, or 120 pixels, below the top of the client area.
  g.viewport = CreateSheetViewport(g.main, 0, Px(1800));
}

// Start-up: the font lists, then every setting, while redraws are still ignored.
void LoadSettings() {
  const std::vector<std::string> families = InstalledFontFamilies();
  const IniText ini = LoadSettingsFile(g.settingsPath);
  const WinSheetSettings s = ReadSheetSettings(ini);
  for (std::size_t i = 0; i < 2; ++i) {
    for (const std::string& f : families)
      SendMessageW(g.fonts[i], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(f).c_str()));
    // The first family is preselected so a face is shown even when the stored one is not
    // installed.
    if (!families.empty()) SendMessageW(g.fonts[i], CB_SETCURSEL, 0, 0);
  }
  SetChecked(g.grid, s.drawGrid);
  EnableGridFrame(s.drawGrid);
  // If the stored size is not in the table, find returns end and the index equals the table's
  // length. CB_SETCURSEL then clears the selection, and CurrentSettings falls back to entry 3.
  const auto index = std::find(kTextureSizes.begin(), kTextureSizes.end(), s.textureSize) - kTextureSizes.begin();
  SendMessageW(g.texture, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  g.colors = {s.background, s.foreground, s.gridColor};
  // The Redraw calls inside these setters do nothing yet, because loading is still true.
  SetSmoothing(s.fontSmoothing);
  SetMode(s.mode);
  for (int i = 0; i < 2; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const auto& set = s.sets[at];
    // CB_FINDSTRING with -1 searches the whole list for the first item beginning with the text,
    // not case-sensitive. An empty face would match the first item, so it is skipped.
    const LRESULT found = SendMessageW(g.fonts[at], CB_FINDSTRING, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(Wide(set.face).c_str()));
    if (!set.face.empty() && found != CB_ERR) SendMessageW(g.fonts[at], CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    SetWindowTextW(g.size[at], Wide(set.sizeText).c_str());
    SetChecked(g.bold[at], set.bold);
    SetChecked(g.italic[at], set.italic);
    SetChecked(g.underline[at], set.underline);
    // These run while loading, so they apply the value even if it is unchanged.
    SetAutoSize(i, set.autoSize);
    SetAlign(i, set.align);
  }
}

void SaveSettings() {
  // The file is read first so that keys this window does not own, such as LastSavePath and
  // Version, are kept.
  IniText ini = LoadSettingsFile(g.settingsPath);
  StoreSheetSettings(ini, CurrentSettings());
  SaveSettingsFile(g.settingsPath, ini);
}

bool AskOverwrite(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  const std::wstring text = L"'" + path + L"' already exists.  OK to overwrite?";
  if (MessageBoxW(g.main, text.c_str(), L"Runefold", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  // After a yes, the old file is deleted before the new one is written.
  DeleteFileW(path.c_str());
  return true;
}

std::wstring AskSavePath(const wchar_t* filter, const wchar_t* extension, const wchar_t* title, const wchar_t* name,
                         const std::wstring& folder = {}) {
  // The 1024-character buffer holds the dialog's result, prefilled with the suggested name.
  std::wstring buffer(1024, L'\0');
  buffer.replace(0, wcslen(name), name);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = g.main;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrDefExt = extension;
  ofn.lpstrTitle = title;
  const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(folder.c_str());
  // The folder is used as the start only when it exists and is a directory.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) ofn.lpstrInitialDir = folder.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_NODEREFERENCELINKS | OFN_LONGNAMES | OFN_PATHMUSTEXIST;
  if (!GetSaveFileNameW(&ofn)) return {};
  // c_str() cuts the string at the first null, leaving just the chosen path. A cancelled dialog
  // returns an empty string.
  return buffer.c_str();
}

void ReportError(const std::string& message) {
  MessageBoxW(g.main, Wide(message).c_str(), L"Runefold", MB_OK | MB_ICONERROR);
}

void SaveImage(int index) {
  static const wchar_t* const kFilters[] = {L"Windows Bitmap   (*.BMP)\0*.bmp\0", L"Targa File       (*.TGA)\0*.tga\0",
                                            L"Raw File         (*.RAW)\0*.raw\0"};
  // Index 0 is BMP, 4 is RAW, and 1 to 3 are the TGA formats.
  const int which = index == 0 ? 0 : index == 4 ? 2 : 1;
  const wchar_t* extension = which == 0 ? L"bmp" : which == 1 ? L"tga" : L"raw";
  // The folder of the last image save; at first the Windows folder's "Desktop".
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  IniText ini = LoadSettingsFile(g.settingsPath);
  const std::wstring start =
      Wide(ini.Value(kSettingsSection, "LastSavePath").value_or(Utf8(windows) + "\\Desktop"));
  const std::wstring path = AskSavePath(kFilters[which], extension, L"Save Texture As...", L"Untitled", start);
  if (path.empty() || !AskOverwrite(path)) return;
  // BMP is always written with a top-left origin; the other formats ask for one.
  const int origin = index == 0 ? kOriginTopLeft : AskTextureOrigin(g.main, g.settingsPath);
  std::string bytes;
  const auto format = static_cast<ImageFormat>(index);
  // The encoder hands its output over in pieces, which are collected in memory and written in one
  // call. Returning true lets it go on.
  EncodeSheetImage(format, g.sheet.Pixels(), origin, [&](const unsigned char* data, std::size_t size) {
    bytes.append(reinterpret_cast<const char*>(data), size);
    return true;
  });
  if (const auto error = WriteWholeFile(path, bytes)) ReportError("Error #75" + std::string(ImageWriterRoutine(format)) + "\n\n" + *error);
  // The file is read again because the origin dialog was given the settings path and may have
  // changed it. The folder is stored even when writing failed.
  ini = LoadSettingsFile(g.settingsPath);
  // The path is cut after its last ':' or '\', so C:\out\font.tga is stored as C:\out\.
  ini.SetValue(kSettingsSection, "LastSavePath", Utf8(path.substr(0, path.find_last_of(L":\\") + 1)));
  SaveSettingsFile(g.settingsPath, ini);
}

void SaveMetrics(int index) {
  const wchar_t* filter = index == 0 ? L"Ini Files (*.ini)\0*.ini\0" : L"Binary Data Files (.dat)\0*.dat\0";
  const std::wstring path = AskSavePath(filter, index == 0 ? L"ini" : L"dat", L"Save QVT Font Metrics As...", L"QVT Font Metrics");
  if (path.empty() || !AskOverwrite(path)) return;
  // The sheet is rendered again first so the tables reflect the controls as they stand now.
  Redraw();
  if (const auto error = WriteWholeFile(path, MetricsFileBytes(static_cast<MetricsFormat>(index), g.tables)))
    ReportError("Error #75\n\n" + *error);
}

void CopySheet() {
  if (!OpenClipboard(g.main)) return;
  EmptyClipboard();
  // A copy is handed to the clipboard, which takes ownership of it, so g.sheet keeps its own
  // bitmap.
  if (HANDLE copy = CopyImage(g.sheet.Bitmap(), IMAGE_BITMAP, 0, 0, 0)) SetClipboardData(CF_BITMAP, copy);
  CloseClipboard();
  // The beep sounds whenever the clipboard could be opened, whether or not the copy succeeded.
  MessageBeep(MB_OK);
}

void ChooseSwatchColor(int which) {
  // The static array keeps the dialog's custom colours between uses within a session.
  static COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = g.main;
  cc.rgbResult = g.colors[static_cast<std::size_t>(which)];
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  // Nothing is redrawn when the dialog is cancelled or the colour is unchanged.
  if (ChooseColorW(&cc) && cc.rgbResult != g.colors[static_cast<std::size_t>(which)]) {
    g.colors[static_cast<std::size_t>(which)] = cc.rgbResult;
    InvalidateRect(which == 0 ? g.background : which == 1 ? g.foreground : g.gridColor, nullptr, TRUE);
    Redraw();
  }
}

void DrawSwatch(const DRAWITEMSTRUCT& item) {
  // The owner-drawn button's id selects the colour: background, foreground, or otherwise the grid
  // colour.
  const int which = item.CtlID == kIdBackground ? 0 : item.CtlID == kIdForeground ? 1 : 2;
  HBRUSH brush = CreateSolidBrush(g.colors[static_cast<std::size_t>(which)]);
  RECT r = item.rcItem;
  FillRect(item.hDC, &r, brush);
  DeleteObject(brush);
  DrawEdge(item.hDC, &r, EDGE_SUNKEN, BF_RECT);
  if (item.itemState & ODS_FOCUS) {
    // The focus rectangle is inset by 4 pixels on each side.
    RECT focus{4, 4, r.right - 4, r.bottom - 4};
    DrawFocusRect(item.hDC, &focus);
  }
}

void PopUpAlign(int set) {
  const auto i = static_cast<std::size_t>(set);
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING | (g.alignment[i] == kAlignLeft ? MF_CHECKED : 0), kMenuJustify, L"&Left");
  AppendMenuW(popup, MF_STRING | (g.alignment[i] == kAlignCenter ? MF_CHECKED : 0), kMenuJustify + 1, L"&Center");
  AppendMenuW(popup, MF_STRING | (g.alignment[i] == kAlignRight ? MF_CHECKED : 0), kMenuJustify + 2, L"&Right");
  RECT r{};
  GetWindowRect(g.align[i], &r);
  // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND. Dismissing
  // the menu returns 0, which matches none of the ids.
  const int chosen = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0, g.main, nullptr);
  DestroyMenu(popup);
  if (chosen == kMenuJustify) SetAlign(set, kAlignLeft);
  if (chosen == kMenuJustify + 1) SetAlign(set, kAlignCenter);
  if (chosen == kMenuJustify + 2) SetAlign(set, kAlignRight);
}

// The size boxes: Enter redraws and keeps the focus in the box.
LRESULT CALLBACK SizeBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR set) {
  // The Enter character is swallowed as well as the key press, but only the key press redraws.
  // Remembering the number afterwards keeps the later focus loss from redrawing again.
  if ((msg == WM_KEYDOWN || msg == WM_CHAR) && wp == VK_RETURN) {
    if (msg == WM_KEYDOWN) {
      Redraw();
      g.rememberedSize[set] = SizeNumber(static_cast<int>(set));
    }
    return 0;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// Each notification is checked against both sets' ids.
void OnCommand(int id, int code) {
  for (int i = 0; i < 2; ++i) {
    const auto s = static_cast<std::size_t>(i);
    if (id == kIdFonts + i && code == CBN_SELCHANGE) Redraw();
    if (id == kIdBold + i || id == kIdItalic + i || id == kIdUnderline + i) Redraw();
    if (id == kIdAuto + i) SetAutoSize(i, !g.autoOn[s]);
    if (id == kIdAlign + i) PopUpAlign(i);
    if (id == kIdSize + i && code == EN_SETFOCUS) {
      SendMessageW(g.size[s], EM_SETSEL, 0, -1);
      // The number at focus time is the reference that EN_KILLFOCUS compares against.
      g.rememberedSize[s] = SizeNumber(i);
    }
    // The comparison is between parsed numbers, so changing "12" to "12.0" leaves the focus
    // without a redraw.
    if (id == kIdSize + i && code == EN_KILLFOCUS && SizeNumber(i) != g.rememberedSize[s]) {
      g.rememberedSize[s] = SizeNumber(i);
      Redraw();
    }
  }
  if (id == kIdTexture && code == CBN_SELCHANGE) Redraw();
  if (id == kIdGrid) {
    EnableGridFrame(Checked(g.grid));
    Redraw();
  }
  if (id == kIdBackground || id == kIdForeground || id == kIdGridColor) ChooseSwatchColor(id - kIdBackground);
  if (id >= kMenuSave && id < kMenuSave + 5) SaveImage(id - kMenuSave);
  if (id >= kMenuMetrics && id < kMenuMetrics + 3) SaveMetrics(id - kMenuMetrics);
  if (id == kMenuExit) SendMessageW(g.main, WM_CLOSE, 0, 0);
  if (id == kMenuCopy) CopySheet();
  // SetMode does not render, so the redraw follows it here.
  if (id == kMenuCharSet || id == kMenuCharSet + 1) {
    SetMode(id == kMenuCharSet ? CharSetMode::TwoFont : CharSetMode::Full);
    Redraw();
  }
  if (id == kMenuSmoothing || id == kMenuSmoothing + 1) {
    SetSmoothing(id == kMenuSmoothing);
    // The notice appears only when smoothing is turned on after start-up, not when settings are
    // loaded.
    if (g.smoothing && !g.loading)
      MessageBoxW(g.main, L"Windows Font Smoothing must be enabled for fonts to appear smooth.  To do this, see the Effects tab of your Windows Display Properties window.  You may also have to adjust Windows to use 16 or 32-bit color if it isn't already configured to use it.",
                  L"Runefold", MB_OK | MB_ICONINFORMATION);
  }
  if (id == kMenuAbout) {
    const std::wstring text = L"Runefold v" + std::to_wstring(RUNEFOLD_VERSION_MAJOR) + L"." +
                              std::to_wstring(RUNEFOLD_VERSION_MINOR) + L"." + std::to_wstring(RUNEFOLD_VERSION_PATCH);
    MessageBoxW(g.main, text.c_str(), L"About Runefold", MB_OK);
  }
  if (id == kMenuWhatsNew) ShowWhatsNew(g.main);
}

// At the first start of a newer version (major.minor above the stored "Version") the release
// notes are shown; then the version is stored.
void WelcomeUser() {
  // The version is major plus minor read as a fraction: major 2 and minor 5 give 2.5.
  const float current = static_cast<float>(RUNEFOLD_VERSION_MAJOR) + static_cast<float>(LeadingNumber("0." + std::to_string(RUNEFOLD_VERSION_MINOR)));
  IniText ini = LoadSettingsFile(g.settingsPath);
  const double stored = LeadingNumber(ini.Value(kSettingsSection, "Version").value_or("0"));
  if (stored < current) ShowWhatsNew(g.main);
  // The file is read again after the notes window closes. The version is stored whether or not the
  // notes were shown.
  ini = LoadSettingsFile(g.settingsPath);
  ini.SetValue(kSettingsSection, "Version", NumberString(current));
  SaveSettingsFile(g.settingsPath, ini);
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_DRAWITEM:
      DrawSwatch(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_ACTIVATE:
      // Only the first activation ends loading. The welcome step is posted so that its window
      // opens after activation has finished.
      if (LOWORD(wp) != WA_INACTIVE && g.loading) {
        g.loading = false;
        Redraw();
        PostMessageW(hwnd, kWelcomeUser, 0, 0);  // after the activation, not inside it
      }
      break;
    case kWelcomeUser:
      WelcomeUser();
      return 0;
    case WM_SIZE: {
      const int w = LOWORD(lp), h = HIWORD(lp);
      // The viewport fills the client area below 120 pixels and leaves 2 pixels (30 twips) at the
      // bottom. Its height never goes below zero.
      if (g.viewport) MoveWindow(g.viewport, 0, Px(1800), w, std::max(0, h - Px(1800) - Px(30)), TRUE);
      // The separator reaches 8 pixels past each side, so its etched ends stay out of view.
      if (g.separator) MoveWindow(g.separator, -Px(120), 0, w + Px(240), Px(30), TRUE);
      return 0;
    }
    case WM_CLOSE:
      // Settings are saved before DestroyWindow, because CurrentSettings reads the controls, which
      // are gone afterwards.
      SaveSettings();
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

// The order matters. The settings path and menu exist before the window, and the controls exist
// before LoadSettings fills them. The size boxes are subclassed before any input arrives.
int RunMainWindow(HINSTANCE instance) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSW wc{};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = L"RunefoldMain";
  RegisterClassW(&wc);
  RegisterSheetViewport(instance);
  g.settingsPath = SettingsFilename();
  g.menu = BuildMenu();
  // 8490 by 6300 twips is 566 by 420 pixels, centred on the primary screen.
  const int w = Px(8490), h = Px(6300);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  g.main = CreateWindowExW(0, wc.lpszClassName, L"Runefold", WS_OVERLAPPEDWINDOW, x, y, w, h,
                           nullptr, g.menu, instance, nullptr);
  if (!g.main) return 1;
  CreateControls();
  for (int i = 0; i < 2; ++i)
    SetWindowSubclass(g.size[static_cast<std::size_t>(i)], SizeBoxProc, 1, static_cast<DWORD_PTR>(i));
  LoadSettings();
  RECT client{};
  GetClientRect(g.main, &client);
  // WM_SIZE is sent by hand because the window was sized before the viewport and separator
  // existed.
  SendMessageW(g.main, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  ShowWindow(g.main, SW_SHOW);
  UpdateWindow(g.main);
  ACCEL accels[] = {{FCONTROL | FVIRTKEY, 'C', kMenuCopy}, {FVIRTKEY, VK_F1, kMenuAbout}};
  HACCEL table = CreateAcceleratorTableW(accels, 2);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Accelerators are checked first, so Ctrl+C and F1 work while a control has focus.
    // IsDialogMessageW then gives Tab navigation among the WS_TABSTOP controls.
    if (TranslateAcceleratorW(g.main, table, &msg)) continue;
    if (IsDialogMessageW(g.main, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  DestroyAcceleratorTable(table);
  return 0;
}

}  // namespace runefold::win
