// The number readers that check for the end of the text at every character, and the rare forms
// that go to the C++ library and, for what it does not read, the C library.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "io/decimal_number.h"
#include "io/text_scanner.h"

namespace zarn {

const decimal_detail::WordConstants decimal_detail::kWord = {
    0x3030303030303030u, 0x4646464646464646u, 0x8080808080808080u,
    0x000000FF000000FFu, 100 + (uint64_t{1000000} << 32), 1 + (uint64_t{10000} << 32)};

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

// The forms the digit reading below leaves alone, read by the C++ library (from p, sign included).
const char* ScanWithLibrary(const char* p, const char* end, float& out) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p >= end) return nullptr;
  float value = 0.0f;
  const char* stop = nullptr;
  if (p + 1 < end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    stop = ParseWithStrtof(p, end, value);
  } else if (IsDecimalDigit(*p) || *p == '.') {
    auto [ptr, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
      stop = ParseWithStrtof(p, end, value);
    } else if (ec == std::errc()) {
      stop = ptr;
    }
  } else if (StartsWithNoCase(p, end, "inf")) {
    value = INFINITY;
    stop = p + (StartsWithNoCase(p, end, "infinity") ? 8 : 3);
  } else if (StartsWithNoCase(p, end, "nan")) {
    value = NAN;
    stop = p + 3;
    if (stop < end && *stop == '(') {
      const char* q = stop + 1;
      while (q < end && (IsDecimalDigit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') ||
                          *q == '_'))
        ++q;
      if (q < end && *q == ')') stop = q + 1;
    }
  }
  if (!stop) return nullptr;
  out = negative ? -value : value;
  return stop;
}

}  // namespace

const char* ScanDecimalInt(const char* p, const char* end, int32_t& out) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p >= end || !IsDecimalDigit(*p)) return nullptr;
  int64_t value = 0;
  do {
    // Past 2^32 the value only saturates, so it stops growing there (leading zeros still count
    // for nothing).
    if (value <= int64_t{1} << 32) value = value * 10 + (*p - '0');
    ++p;
  } while (p < end && IsDecimalDigit(*p));
  if (negative) value = -value;
  out = static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : value));
  return p;
}

const char* ScanDecimalFloat(const char* p, const char* end, float& out) {
  static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* const start = p;
  if (p >= end) return nullptr;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint64_t m = 0;
  const char* q = p;
  while (q < end && IsDecimalDigit(*q)) m = m * 10 + static_cast<unsigned>(*q++ - '0');
  long digits = q - p;
  long fracDigits = 0;
  if (q < end && *q == '.') {
    const char* f = ++q;
    while (q < end && IsDecimalDigit(*q)) m = m * 10 + static_cast<unsigned>(*q++ - '0');
    fracDigits = q - f;
    digits += fracDigits;
  } else if (digits == 1 && *p == '0' && q < end && (*q == 'x' || *q == 'X')) {
    return ScanWithLibrary(start, end, out);
  }
  // No digit at all (inf, nan or no number), or more than m can hold.
  if (static_cast<unsigned long>(digits - 1) > 18) return ScanWithLibrary(start, end, out);
  long exponent = 0;
  if (q < end && (*q == 'e' || *q == 'E')) {
    const char* e = q + 1;
    bool down = false;
    if (e < end && (*e == '+' || *e == '-')) {
      down = *e == '-';
      ++e;
    }
    if (e < end && IsDecimalDigit(*e)) {  // without a digit the 'e' is not part of the number
      do {
        if (exponent < 100000) exponent = exponent * 10 + (*e - '0');
        ++e;
      } while (e < end && IsDecimalDigit(*e));
      if (down) exponent = -exponent;
      q = e;
    }
  }
  float value = 0.0f;
  if (m != 0) {
    const long e10 = exponent - fracDigits;
    if (m > (uint64_t{1} << 53) || static_cast<unsigned long>(e10 + 22) > 44) return ScanWithLibrary(start, end, out);
    const double d = e10 < 0 ? static_cast<double>(m) / kPow10[-e10] : static_cast<double>(m) * kPow10[e10];
    // The 29 bits a float drops: exactly half of its last place is a possible double rounding.
    if ((std::bit_cast<uint64_t>(d) & 0x1FFFFFFFu) == 0x10000000u) return ScanWithLibrary(start, end, out);
    value = static_cast<float>(d);
  }
  out = negative ? -value : value;
  return q;
}

const char* ScanDecimalIntSigned(const char* p, const char* end, int32_t& out) {
  if ((*p != '-' && *p != '+') || !IsDecimalDigit(p[1])) return nullptr;
  int32_t value;
  const char* stop = ScanDecimalIntInLine(p + 1, end, value);
  if (!stop) return nullptr;
  // -2147483648 saturates to INT32_MAX unsigned; read such runs again with their sign.
  if (value == INT32_MAX) return ScanDecimalInt(p, end, out);
  out = *p == '-' ? -value : value;
  return stop;
}

}  // namespace zarn
