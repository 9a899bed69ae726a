#pragma once
// The small pictures of the main window's buttons, drawn at start-up: "TLB_BOLD", "TLB_ITALIC",
// "TLB_UNDERLINE" (11 x 11, a letter in that style) and "TLB_LEFT", "TLB_RIGHT", "TLB_CENTER"
// (16 x 16, lines of text aligned that way), in the button-face colour.
#include <windows.h>

namespace runefold::win {

enum class ToolBitmap { Bold, Italic, Underline, Left, Right, Center };

HBITMAP DrawToolBitmap(ToolBitmap which);

}  // namespace runefold::win
