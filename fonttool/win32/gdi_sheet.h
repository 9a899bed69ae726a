#pragma once
// The glyph sheet drawn with GDI: fonts, measurements and glyphs of the system's font engine in a
// 32-bit memory bitmap (no display needed), laid out and measured by the portable core
// (sheet_layout.h), so the Windows program writes the same files from the same settings rules
// as the Linux one.
//
// Sizes in points become whole pixel heights at 96 dots per inch (GDI fonts have no fractional
// sizes); the automatic size still steps in half points and reports the size it chose. With
// smoothing off each glyph is its outline filled as a path (hard edges); with smoothing on it is
// the system's text output with antialiasing asked for.
#include "image_encoding.h"
#include "sheet_options.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string>

namespace runefold::win {

using WinSheetSettings = BasicSheetSettings<std::string>;

inline constexpr double kMaxManualPoints = 1000.0;

class GdiSheet {
 public:
  GdiSheet() = default;
  ~GdiSheet();
  GdiSheet(const GdiSheet&) = delete;
  GdiSheet& operator=(const GdiSheet&) = delete;

  // A blank sheet of the given size; false when the system gave no bitmap.
  bool Create(int size, std::uint32_t background);
  PixelRows Pixels() const;
  HDC Dc() const { return dc_; }
  HBITMAP Bitmap() const { return bitmap_; }
  int Size() const { return size_; }

 private:
  void Release();
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int size_ = 0;
};

struct GdiReport {
  std::array<std::optional<double>, 2> fittedSize;  // the automatic sizes chosen
  std::array<std::string, 2> usedFace;              // the face GDI drew each set with
  int clampedValues = 0;
  bool clampedSize = false;
  bool ok = false;  // false when no sheet bitmap could be made
};

GdiReport RenderFontSheet(const WinSheetSettings& settings, GdiSheet& sheet, SheetTables& tables);

}  // namespace runefold::win
