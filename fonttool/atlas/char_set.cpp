/*
 * Builds the code point list of an atlas from range lists and UTF-8 text, and names code points
 * for messages. AddRanges splits a list into items, each matched against kNamedRanges or read by
 * ParseCode, and AddCharacters walks text through DecodeUtf8. Both only append, and Normalize
 * sorts and removes repeats afterwards. FirstInvalidUtf8 uses the same DecodeUtf8, so the two
 * agree on what is invalid, and CharacterName uses Utf8 for the encoding direction.
 */
#include "char_set.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace runefold::atlas {
namespace {

constexpr char32_t kMaxCode = 0x10FFFF;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Case folding through tolower on unsigned char; e.g. "Cyrillic" matches "cyrillic".
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Parses one number: decimal, 0x.. or U+.. hexadecimal. Leaves `text` after it.
bool ParseCode(std::string_view& text, char32_t& out) {
  int base = 10;
  // The prefix counts only when something follows it: a bare "0x" reads as decimal 0 and leaves
  // "x", which AddRanges rejects.
  if (text.size() > 2 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X" ||
                          text.substr(0, 2) == "U+" || text.substr(0, 2) == "u+")) {
    base = 16;
    text.remove_prefix(2);
  }
  std::size_t used = 0;
  unsigned long value = 0;
  while (used < text.size()) {
    const int c = std::tolower(static_cast<unsigned char>(text[used]));
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) break;
    value = value * static_cast<unsigned long>(base) + static_cast<unsigned long>(digit);
    // Failing as soon as the value passes U+10FFFF keeps long digit runs from overflowing; e.g.
    // "0x110000" fails at its last digit.
    if (value > kMaxCode) return false;
    ++used;
  }
  if (used == 0) return false;
  // The first non-digit, such as the "-" of a range, stays in text for the caller.
  text.remove_prefix(used);
  out = static_cast<char32_t>(value);
  return true;
}

}  // namespace

const NamedRange kNamedRanges[6] = {
    {"ascii", 0x20, 0x7E},         // printable ASCII
    {"latin1", 0xA0, 0xFF},        // Latin-1 Supplement, printable part
    {"latin-ext-a", 0x100, 0x17F}, {"greek", 0x370, 0x3FF},
    {"cyrillic", 0x400, 0x4FF},    {"punctuation", 0x2000, 0x206F},
};

// Items are separated by runs of commas and blanks, so empty items are skipped and an empty list
// adds nothing and succeeds. A range takes no blanks: "32 - 126" splits into "32", "-" and "126",
// and "-" fails.
bool AddRanges(std::string_view list, std::vector<char32_t>& out, std::string* error) {
  std::vector<char32_t> added;
  std::size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && (list[at] == ',' || std::isspace(static_cast<unsigned char>(list[at])))) ++at;
    std::size_t end = at;
    while (end < list.size() && list[end] != ',' && !std::isspace(static_cast<unsigned char>(list[end]))) ++end;
    if (end == at) break;
    const std::string_view item = list.substr(at, end - at);
    at = end;

    char32_t first = 0;
    char32_t last = 0;
    bool ok = false;
    // Block names are matched case-insensitively before numbers are tried.
    for (const NamedRange& named : kNamedRanges) {
      if (EqualNoCase(item, named.name)) {
        first = named.first;
        last = named.last;
        ok = true;
      }
    }
    // A lone number is a one-code range. After the first number, only "-" and a second number that
    // uses up the item are accepted, e.g. "0x41-0x5A", and a reversed range such as "90-65" fails.
    if (!ok) {
      std::string_view rest = item;
      ok = ParseCode(rest, first);
      last = first;
      if (ok && !rest.empty()) {
        ok = rest[0] == '-';
        if (ok) {
          rest.remove_prefix(1);
          ok = ParseCode(rest, last) && rest.empty();
        }
      }
      ok = ok && first <= last;
    }
    // Code points collect in `added` and reach `out` only after the whole list is valid, so a
    // failure leaves `out` unchanged.
    if (!ok) {
      if (error) *error = "not a code point, range or block name: \"" + std::string(item) + "\"";
      return false;
    }
    // Both ends are included and surrogates are skipped, so "0xD7FF-0xE000" adds only its two end
    // points.
    for (char32_t c = first;; ++c) {
      if (!IsSurrogate(c)) added.push_back(c);
      if (c == last) break;
    }
  }
  out.insert(out.end(), added.begin(), added.end());
  return true;
}

namespace {

// One UTF-8 sequence at `i`: its length, or 0 when it is invalid; the character in `c`.
std::size_t DecodeUtf8(std::string_view utf8, std::size_t i, char32_t& c) {
  // The lead byte gives the length and its payload bits: below 0x80 one byte, 110xxxxx two,
  // 1110xxxx three, 11110xxx four. A continuation byte, or 0xF8 and above, leaves length 0 and
  // fails.
  const auto b0 = static_cast<unsigned char>(utf8[i]);
  std::size_t length = 0;
  c = 0;
  if (b0 < 0x80) {
    length = 1;
    c = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    c = b0 & 0x07;
  }
  // The sequence must end within the text, and each following byte must be 10xxxxxx; its six low
  // bits are shifted in.
  bool ok = length > 0 && i + length <= utf8.size();
  for (std::size_t k = 1; ok && k < length; ++k) {
    const auto b = static_cast<unsigned char>(utf8[i + k]);
    ok = (b & 0xC0) == 0x80;
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // kSmallest[length] is the least value that needs that many bytes; e.g. C0 80 decodes to 0,
  // below 0x80, and is rejected.
  ok = ok && c >= kSmallest[length] && c <= kMaxCode && !IsSurrogate(c);
  return ok ? length : 0;
}

}  // namespace

// An invalid sequence skips just one byte, so decoding resumes at the next; e.g. in "A", 0xC3, "("
// the lone 0xC3 counts once and "(" is still added. Line breaks and U+FEFF are dropped wherever
// they occur, and nothing is sorted here.
int AddCharacters(std::string_view utf8, std::vector<char32_t>& out) {
  int invalid = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(utf8, i, c);
    if (length == 0) {
      ++invalid;
      ++i;
      continue;
    }
    i += length;
    if (c != '\n' && c != '\r' && c != 0xFEFF) out.push_back(c);
  }
  return invalid;
}

// Returns the offset at which AddCharacters would count its first skip; empty text gives -1.
long long FirstInvalidUtf8(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(utf8, i, c);
    if (length == 0) return static_cast<long long>(i);
    i += length;
  }
  return -1;
}

void Normalize(std::vector<char32_t>& codes) {
  std::sort(codes.begin(), codes.end());
  // unique drops only adjacent repeats, hence the sort first.
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
}

std::string CodePointName(char32_t code) {
  char text[16];
  // %04X pads to at least four hex digits and prints wider values whole, e.g. U+0041 and U+1F600;
  // 16 bytes hold "U+", eight digits and the terminator.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

std::string Utf8(char32_t c) {
  std::string out;
  // The byte count follows the value's range, and the bits are spread six per continuation byte;
  // e.g. U+20AC gives E2 82 AC.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string CharacterName(char32_t code) {
  // C0 controls, DEL and the C1 block (0x7F to 0x9F) print as the number only, as do surrogates
  // and values past U+10FFFF.
  const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
  if (control || IsSurrogate(code) || code > kMaxCode) return CodePointName(code);
  return CodePointName(code) + " (" + Utf8(code) + ")";
}

}  // namespace runefold::atlas
