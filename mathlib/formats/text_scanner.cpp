#include "formats/text_scanner.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zarn {

bool TextScanner::ReadInt(int32_t& out) {
  SkipSpace();
  const char* p = p_;
  bool negative = false;
  if (p < end_ && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p >= end_ || !IsDigit(*p)) return false;
  int64_t value = 0;
  for (; p < end_ && IsDigit(*p); ++p) {
    if (value <= int64_t{1} << 32) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  out = static_cast<int32_t>(value);
  p_ = p;
  return true;
}

namespace {

bool StartsWithNoCase(const char* p, const char* end, const char* word) {
  for (; *word; ++word, ++p) {
    if (p >= end) return false;
    if (LowerAscii(*p) != *word) return false;
  }
  return true;
}

// The rare forms (hexadecimal) go through the C library on a bounded, terminated copy.
const char* ParseWithStrtof(const char* p, const char* end, float& out) {
  char buf[128];
  size_t n = static_cast<size_t>(end - p);
  if (n > sizeof(buf) - 1) n = sizeof(buf) - 1;
  std::memcpy(buf, p, n);
  buf[n] = '\0';
  char* stop = nullptr;
  const float v = std::strtof(buf, &stop);
  if (stop == buf) return nullptr;
  out = v;
  return p + (stop - buf);
}

}  // namespace

bool TextScanner::ReadFloat(float& out) {
  SkipSpace();
  const char* p = p_;
  bool negative = false;
  if (p < end_ && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p >= end_) return false;
  float value = 0.0f;
  const char* stop = nullptr;
  if (p + 1 < end_ && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    stop = ParseWithStrtof(p, end_, value);
  } else if (IsDigit(*p) || *p == '.') {
    auto [ptr, ec] = std::from_chars(p, end_, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
      stop = ParseWithStrtof(p, end_, value);
    } else if (ec == std::errc()) {
      stop = ptr;
    }
  } else if (StartsWithNoCase(p, end_, "inf")) {
    value = INFINITY;
    stop = p + (StartsWithNoCase(p, end_, "infinity") ? 8 : 3);
  } else if (StartsWithNoCase(p, end_, "nan")) {
    value = NAN;
    stop = p + 3;
    if (stop < end_ && *stop == '(') {
      const char* q = stop + 1;
      while (q < end_ && (IsDigit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') ||
                          *q == '_'))
        ++q;
      if (q < end_ && *q == ')') stop = q + 1;
    }
  }
  if (!stop) return false;
  out = negative ? -value : value;
  p_ = stop;
  return true;
}

}  // namespace zarn
