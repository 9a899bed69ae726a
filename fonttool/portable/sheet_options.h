#pragma once
// Everything a redraw of the glyph sheet reads (the values of the main window's controls, or of
// the command line), for any text type, and the command line's rules for option values.
// Colours are 32-bit RGB values with red in the low byte.
#include "sheet_layout.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace runefold {

template <typename Text>
struct BasicFontSetSettings {
  Text face;
  Text sizeText;  // the size box's text; its leading number is the size in points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool autoSize = true;
  // 0 left, 1 right, 2 centre. Any other value (only a hand-edited settings file holds one)
  // places the characters as centred.
  int align = kAlignCenter;
};

template <typename Text>
struct BasicSheetSettings {
  CharSetMode mode = CharSetMode::TwoFont;
  bool fontSmoothing = false;
  std::array<BasicFontSetSettings<Text>, 2> sets;
  int textureSize = 512;  // 64 .. 2048
  std::uint32_t background = 0x000000;
  std::uint32_t foreground = 0xFFFFFF;
  std::uint32_t gridColor = 0x00FFFF;
  bool drawGrid = false;
};

// A colour option: "#RRGGBB", or a decimal value up to 16777215 with red in the low byte.
bool ParseColorText(std::string_view text, std::uint32_t& out);

// A size option: "auto" (any case) or a plain decimal number of points ("12", "12.5", ".5"); 0
// means automatic, as a size box holding 0 does in the window. Anything else ("1e9", "12abc",
// "-3") is refused (false). On success `autoSize` is set, and `sizeText` when it is not automatic.
bool ParseSizeText(std::string_view text, bool& autoSize, std::string& sizeText);

}  // namespace runefold
