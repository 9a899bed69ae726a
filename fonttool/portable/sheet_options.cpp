/*
 * Parses two kinds of command-line option values into sheet settings. Colours are turned from
 * "#RRGGBB" or decimal text into a value with red in the low byte. Sizes are turned into the
 * automatic flag or the size text. Small ASCII-only helpers do the character tests.
 */
#include "sheet_options.h"

#include "number_format.h"

namespace runefold {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits with at most one ".", and at least one digit.
bool IsPlainDecimal(std::string_view text) {
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (IsDigit(c)) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// Only `a` is lowered, so `b` must already be lower case, as the literal "auto" is.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

bool ParseColorText(std::string_view text, std::uint32_t& out) {
  if (!text.empty() && text.front() == '#') {
    if (text.size() != 7) return false;
    std::uint32_t rgb = 0;
    for (char c : text.substr(1)) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      rgb = rgb * 16 + static_cast<std::uint32_t>(d);
    }
    // "#FF8000" reads as 0xFF8000 and comes out as 0x0080FF: the red and blue bytes swap so red
    // lands in the low byte.
    out = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    return true;
  }
  // At most nine digits keep v below 10^9, so the sum cannot wrap a 32-bit value before the range
  // test.
  if (text.empty() || text.size() > 9) return false;
  std::uint32_t v = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (v > 0xFFFFFF) return false;
  out = v;
  return true;
}

bool ParseSizeText(std::string_view text, bool& autoSize, std::string& sizeText) {
  autoSize = SameNoCase(text, "auto");
  if (autoSize) return true;
  if (!IsPlainDecimal(text)) return false;
  // A decimal whose leading number reads 0, such as "0" or "0.00", counts as automatic and leaves
  // sizeText as it was.
  autoSize = LeadingNumber(text) == 0.0;
  if (!autoSize) sizeText = std::string(text);
  return true;
}

}  // namespace runefold
