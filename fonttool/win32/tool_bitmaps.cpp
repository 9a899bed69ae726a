/*
 * Draws each toolbar picture into a new screen-compatible bitmap that the caller owns. It is
 * either a letter in a font styled bold, italic or underlined, or five one-pixel lines of text
 * aligned left, right or centre. Both use button-text ink on the button face.
 */
#include "tool_bitmaps.h"

namespace runefold::win {

HBITMAP DrawToolBitmap(ToolBitmap which) {
  const bool letter = which == ToolBitmap::Bold || which == ToolBitmap::Italic || which == ToolBitmap::Underline;
  const int size = letter ? 11 : 16;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, size, size};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  if (letter) {
    HFONT font = CreateFontW(-11, 0, 0, 0, which == ToolBitmap::Bold ? FW_BOLD : FW_NORMAL,
                             which == ToolBitmap::Italic, which == ToolBitmap::Underline, FALSE, DEFAULT_CHARSET,
                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Times New Roman");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    const wchar_t* text = which == ToolBitmap::Bold ? L"B" : which == ToolBitmap::Italic ? L"I" : L"U";
    RECT box = all;
    DrawTextW(dc, text, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    SelectObject(dc, oldFont);
    DeleteObject(font);
  } else {
    HBRUSH brush = CreateSolidBrush(ink);
    const int lengths[] = {12, 8, 12, 6, 10};
    for (int k = 0; k < 5; ++k) {
      const int w = lengths[k];
      // Lines end at x = 14 when right-aligned and sit in the middle of 16 when centred: an
      // 8-pixel line runs 2..10 left, 6..14 right and 4..12 centred; rows are at y = 3, 5, 7, 9
      // and 11.
      int x = 2;
      if (which == ToolBitmap::Right) x = 14 - w;
      if (which == ToolBitmap::Center) x = (16 - w) / 2;
      const RECT line{x, 3 + 2 * k, x + w, 4 + 2 * k};
      FillRect(dc, &line, brush);
    }
    DeleteObject(brush);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

}  // namespace runefold::win
