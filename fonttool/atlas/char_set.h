#pragma once
// Which characters an atlas holds: Unicode code points from a list of ranges ("32-126,
// 0x400-0x4FF, U+20AC, cyrillic") and/or from literal text (typed, or the UTF-8 content of a
// file). The result is sorted, without repeats, and never holds surrogates or values above
// U+10FFFF.
#include <string>
#include <string_view>
#include <vector>

namespace runefold::atlas {

// Named blocks accepted in a range list, in addition to numbers and number ranges.
struct NamedRange {
  const char* name;
  char32_t first;
  char32_t last;
};
extern const NamedRange kNamedRanges[6];

// Adds the code points of a range list to `out`. Items are separated by commas and/or blanks;
// each is a number (decimal, 0x hexadecimal or U+ hexadecimal), two numbers joined by "-", or
// a block name. On a bad item returns false and describes it in `error`; `out` is then
// unchanged.
bool AddRanges(std::string_view list, std::vector<char32_t>& out, std::string* error);

// Adds every character of UTF-8 text except line breaks (CR, LF) and the byte order mark.
// Invalid UTF-8 sequences are skipped, each counted in the result.
int AddCharacters(std::string_view utf8, std::vector<char32_t>& out);
// The byte offset of the first invalid UTF-8 sequence (a stray or missing continuation byte, an
// overlong form, a surrogate, a value past U+10FFFF, a cut-off sequence), or -1 for valid text.
long long FirstInvalidUtf8(std::string_view utf8);

// Sorts and removes repeats.
void Normalize(std::vector<char32_t>& codes);

// "U+0041" style text of a code point, for messages.
std::string CodePointName(char32_t code);
// "U+0041 (A)": the code point and, unless it is a control or a surrogate, the character itself
// in UTF-8.
std::string CharacterName(char32_t code);
// The UTF-8 bytes of a character.
std::string Utf8(char32_t code);

}  // namespace runefold::atlas
