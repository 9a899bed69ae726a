#pragma once
// Everything a redraw of the glyph sheet reads: the values of the main window's controls, or of
// the command line. Colours are 32-bit RGB values with red in the low byte.
#include "sheet_layout.h"

#include <QString>
#include <array>
#include <cstdint>

namespace runefold {

struct FontSetSettings {
  QString face;
  QString sizeText;  // the size box's text; its leading number is the size in points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool autoSize = true;
  // 0 left, 1 right, 2 centre. Any other value (only a hand-edited settings file holds one)
  // places the characters as centred.
  int align = kAlignCenter;
};

struct SheetSettings {
  CharSetMode mode = CharSetMode::TwoFont;
  bool fontSmoothing = false;
  std::array<FontSetSettings, 2> sets;
  int textureSize = 512;  // 64 .. 2048
  std::uint32_t background = 0x000000;
  std::uint32_t foreground = 0xFFFFFF;
  std::uint32_t gridColor = 0x00FFFF;
  bool drawGrid = false;
};

}  // namespace runefold
