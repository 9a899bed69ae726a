/*
 * Draws a character sheet with GDI into a memory bitmap and records each character's widths and
 * cell placement. GdiSheet owns a memory device context with a 32-bit top-down DIB section
 * selected into it. Create discards any earlier bitmap and fills the new one with the background,
 * and Pixels hands out the DIB's own memory. RenderFontSheet makes the sheet and optionally draws
 * the grid. Then, for each font set, it chooses a point size, fills the tables with ABC widths and
 * placed cell widths, and draws every character. SelectedFont wraps each font so it is deselected
 * and deleted when its scope ends.
 */
#include "gdi_sheet.h"

#include "ansi_codepage.h"
#include "number_format.h"
#include "sheet_layout.h"
#include "win_text.h"

#include <algorithm>
#include <cmath>

namespace runefold::win {
namespace {

// A font selected into a device context for as long as the object lives.
class SelectedFont {
 public:
  SelectedFont(HDC dc, const BasicFontSetSettings<std::string>& set, double points, bool smoothing) : dc_(dc) {
    LOGFONTW lf{};
    // A negative lfHeight asks GDI for the character height rather than the cell height, in pixels
    // at 96 per inch: 12 points gives 16, so lfHeight is -16. The result is never smaller than one
    // pixel.
    lf.lfHeight = -std::max(1L, static_cast<LONG>(RoundHalfEven(points * 96.0 / 72.0)));
    lf.lfWeight = set.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = set.italic ? TRUE : FALSE;
    lf.lfUnderline = set.underline ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = smoothing ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY;
    const std::wstring face = Wide(set.face);
    // At most LF_FACESIZE-1 characters are copied, which leaves the zeroed last element as the
    // terminator. Longer names are cut.
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    font_ = CreateFontIndirectW(&lf);
    // The previously selected object is kept so the destructor can put it back before deleting the
    // font, because a font still selected into a DC must not be deleted.
    old_ = SelectObject(dc_, font_);
  }
  ~SelectedFont() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Codes 0 to 255 pass through the ANSI code page table to become one UTF-16 unit.
wchar_t CodeChar(int code) { return static_cast<wchar_t>(AnsiCodePoint(static_cast<unsigned char>(code))); }

double CharWidth(HDC dc, int code) {
  const wchar_t ch = CodeChar(code);
  SIZE size{};
  // This is the advance width of the single character. It is 0 when GDI fails.
  return GetTextExtentPoint32W(dc, &ch, 1, &size) ? size.cx : 0.0;
}

double LineHeight(HDC dc) {
  TEXTMETRICW tm{};
  return GetTextMetricsW(dc, &tm) ? tm.tmHeight : 0.0;
}

std::string FaceOf(HDC dc) {
  wchar_t face[LF_FACESIZE] = {};
  const int n = GetTextFaceW(dc, LF_FACESIZE, face);
  // GetTextFaceW counts the terminating null in its result, so one is subtracted to leave just the
  // name.
  return n > 0 ? Utf8(std::wstring_view(face, static_cast<std::size_t>(n - 1 < 0 ? 0 : n - 1))) : std::string();
}

void FillBox(HDC dc, int x, int y, int w, int h, std::uint32_t color) {
  // Only the low 24 bits are used, the COLORREF layout 0x00BBGGRR.
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(color & 0xFFFFFF));
  const RECT r{x, y, x + w, y + h};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

}  // namespace

GdiSheet::~GdiSheet() { Release(); }

void GdiSheet::Release() {
  if (dc_) {
    // The original bitmap goes back into the DC first, so the DIB section is no longer selected
    // when it is deleted.
    if (oldBitmap_) SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  oldBitmap_ = nullptr;
  // bits_ points into the DIB section, so it is invalid from here on.
  bits_ = nullptr;
  size_ = 0;
}

bool GdiSheet::Create(int size, std::uint32_t background) {
  Release();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) return false;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_ || !bits) {
    Release();
    return false;
  }
  bits_ = static_cast<std::uint32_t*>(bits);
  // The bitmap is selected before drawing; every later GDI call on dc_ paints into bits_.
  oldBitmap_ = SelectObject(dc_, bitmap_);
  size_ = size;
  FillBox(dc_, 0, 0, size, size, background);
  // GDI batches drawing calls, and the flush makes the fill visible in bits_ before any caller
  // reads it.
  GdiFlush();
  return true;
}

PixelRows GdiSheet::Pixels() const {
  GdiFlush();
  PixelRows rows;
  rows.width = size_;
  rows.height = size_;
  rows.pixels = bits_;
  // The stride is counted in pixels and equals the width, because 32-bit rows need no padding.
  rows.stride = size_;
  return rows;
}

GdiReport RenderFontSheet(const WinSheetSettings& settings, GdiSheet& sheet, SheetTables& tables) {
  GdiReport report;
  Clamp clamp;
  const int texture = std::clamp(settings.textureSize, 64, 2048);
  const int cell = CellSize(texture);
  // When no bitmap can be made, the report comes back with ok still false.
  if (!sheet.Create(texture, settings.background)) return report;
  HDC dc = sheet.Dc();
  if (settings.drawGrid) {
    // This gives 17 one-pixel lines each way, at multiples of cell from 0 through 16 cells.
    for (int k = 0; k <= 16; ++k) {
      FillBox(dc, k * cell, 0, 1, texture, settings.gridColor);
      FillBox(dc, 0, k * cell, texture, 1, settings.gridColor);
    }
  }
  // The transparent background keeps each glyph's box from painting over the grid or neighbouring
  // glyphs.
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  SetTextColor(dc, static_cast<COLORREF>(settings.foreground & 0xFFFFFF));
  SetPolyFillMode(dc, WINDING);
  // The brush fills paths when smoothing is off. The null pen keeps the path outline from being
  // stroked, which would thicken the glyph.
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(settings.foreground & 0xFFFFFF));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));

  const bool full = settings.mode == CharSetMode::Full;
  // Full mode uses one set for all 256 cells; otherwise set 0 fills cells 0 to 127 and set 1 fills
  // cells 128 to 255.
  for (int s = 0; s < (full ? 1 : 2); ++s) {
    const auto& set = settings.sets[static_cast<std::size_t>(s)];
    double points = LeadingNumber(set.sizeText);
    if (set.autoSize || points <= 0.0 || std::isnan(points)) {
      // The widest character is chosen at the largest size tried, where rounding hides the least.
      int widest = FirstCode(settings.mode);
      {
        // The 100-point font lives only inside this block, so it is released before the fitting
        // loop selects its own trial fonts.
        const SelectedFont at100(dc, set, 100.0, settings.fontSmoothing);
        widest = WidestCode([&](int code) { return CharWidth(dc, code); }, FirstCode(settings.mode),
                            LastCode(settings.mode));
      }
      // FitSizeToCell calls the lambda for each trial size. Each call creates, measures and
      // releases a font at that size.
      points = FitSizeToCell(
          [&](double size) {
            const SelectedFont font(dc, set, size, settings.fontSmoothing);
            return TextExtent{CharWidth(dc, widest), LineHeight(dc)};
          },
          cell);
      // Only automatic sizes are reported, so the window can write the chosen size back into the
      // size box.
      report.fittedSize[static_cast<std::size_t>(s)] = points;
    } else if (points > kMaxManualPoints) {
      report.clampedSize = true;
      points = kMaxManualPoints;
    }
    const SelectedFont font(dc, set, points, settings.fontSmoothing);
    report.usedFace[static_cast<std::size_t>(s)] = FaceOf(dc);
    const long long h = static_cast<long long>(RoundHalfEven(LineHeight(dc)));
    const int first = full ? 0 : s * 128;
    const int count = full ? 256 : 128;
    for (int i = first; i < first + count; ++i) {
      const wchar_t ch = CodeChar(CellCode(settings.mode, i));
      ::ABC abc{};
      // When GetCharABCWidthsW fails, the table entry keeps whatever value it held before.
      if (GetCharABCWidthsW(dc, ch, ch, &abc)) {
        tables.abcWidths[static_cast<std::size_t>(i)] = {abc.abcA, abc.abcB, abc.abcC};
      }
    }
    // ABC widths are gathered in their own pass, before any character is drawn.
    for (int i = first; i < first + count; ++i) {
      const int code = CellCode(settings.mode, i);
      const wchar_t ch = CodeChar(code);
      // The rounded advance width sets the cell placement. RecordCell counts in clamp any value it
      // had to clamp.
      const long long w = static_cast<long long>(RoundHalfEven(CharWidth(dc, code)));
      const CellPlace place = PlaceCell(i, w, h, set.align, cell);
      RecordCell(tables, i, w, place.x, clamp);
      const int x = static_cast<int>(place.x);
      const int y = static_cast<int>(place.y);
      if (settings.fontSmoothing) {
        TextOutW(dc, x, y, &ch, 1);
      } else {
        // The text drawn between BeginPath and EndPath becomes only an outline. FillPath then
        // fills it with the selected brush and discards the path, which gives hard edges.
        BeginPath(dc);
        TextOutW(dc, x, y, &ch, 1);
        EndPath(dc);
        FillPath(dc);
      }
    }
  }
  // The original pen and brush are restored before the brush is deleted, since it is still
  // selected until then.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  GdiFlush();
  report.clampedValues = clamp.count;
  report.ok = true;
  return report;
}

}  // namespace runefold::win
