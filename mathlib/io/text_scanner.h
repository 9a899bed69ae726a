// Reading of the text formats over a buffer that is not zero-terminated. The number readers
// follow the C conversion rules of %d and %f (leading white space skipped, an optional sign,
// reading stops at the first character that does not fit) but never look past the buffer's end.
#pragma once

#include <cstdint>
#include <string_view>

namespace zarn {

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Names in the player and level files are compared as the game compares them: ASCII letters
// without regard to case, every other byte as it is.
inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Whether `part` occurs in `text`; an empty part occurs everywhere, as with find.
inline bool ContainsNoCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (EqualsNoCase(text.substr(at, part.size()), part)) return true;
  }
  return false;
}

class TextScanner {
 public:
  TextScanner() = default;
  explicit TextScanner(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  bool AtEnd() const { return p_ >= end_; }
  int Peek() const { return p_ < end_ ? static_cast<unsigned char>(*p_) : -1; }
  size_t Offset() const { return static_cast<size_t>(p_ - begin_); }
  void Seek(size_t offset) { p_ = begin_ + (offset < Size() ? offset : Size()); }
  size_t Size() const { return static_cast<size_t>(end_ - begin_); }

  void SkipSpace() {
    while (p_ < end_ && IsSpace(*p_)) ++p_;
  }

  // Consumes c when it is the next character.
  bool Match(char c) {
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }

  // The next run of non-space characters after white space; empty at the end.
  std::string_view NextToken() {
    SkipSpace();
    const char* start = p_;
    while (p_ < end_ && !IsSpace(*p_)) ++p_;
    return {start, static_cast<size_t>(p_ - start)};
  }

  // Moves past the next line feed (or to the end).
  void SkipLine() {
    while (p_ < end_ && *p_ != '\n') ++p_;
    if (p_ < end_) ++p_;
  }

  // %d: values beyond the int32 range saturate.
  bool ReadInt(int32_t& out);
  // %f: decimal, exponent, hexadecimal, inf and nan forms as the C library reads them.
  bool ReadFloat(float& out);

 private:
  const char* begin_ = nullptr;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
};

}  // namespace zarn
