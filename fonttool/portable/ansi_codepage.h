#pragma once
// The single-byte code page of the tool's files and character codes (Windows-1252): 0x80..0x9F
// carry their own characters, everything else is Latin-1. The five codes that Windows-1252 leaves
// undefined map to the control characters of the same value, so every byte survives a round
// trip. Text elsewhere is UTF-8.
#include <string>
#include <string_view>

namespace runefold {

char32_t AnsiCodePoint(unsigned char code);
// The code of a character in the code page, or -1 when it has none.
int AnsiCode(char32_t codePoint);

bool IsValidUtf8(std::string_view bytes);
void AppendUtf8(std::string& out, char32_t codePoint);
std::string Utf8FromAnsi(std::string_view bytes);
// Characters outside the code page become '?', as the system's conversion would write them;
// invalid UTF-8 is taken byte by byte as the code page.
std::string AnsiFromUtf8(std::string_view text);

// The code points of UTF-8 text; an invalid byte stands for itself in the code page.
std::u32string CodePoints(std::string_view text);

}  // namespace runefold
