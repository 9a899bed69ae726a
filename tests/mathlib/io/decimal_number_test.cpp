// The number readers of the text formats against the C library they stand in for: every reader
// (bounded, and in-line over text that ends in a line feed) must accept and reject what strtof
// and strtol do, stop where they stop and give the same value to the bit.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "io/decimal_number.h"

namespace zarn::test {
namespace {

// What a reader made of a text: whether it read a number, where it stopped, the value (or -7,
// the value it was given, when it read none).
template <class T>
struct Reading {
  bool ok;
  size_t stop;
  T value;
};

Reading<float> ByStrtof(const std::string& text) {
  char* stop = nullptr;
  const float v = std::strtof(text.c_str(), &stop);
  return {stop != text.c_str(), size_t(stop - text.c_str()), stop != text.c_str() ? v : -7.0f};
}

Reading<int32_t> ByStrtol(const std::string& text) {
  char* stop = nullptr;
  const long long v = std::strtoll(text.c_str(), &stop, 10);
  const int32_t clamped = int32_t(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
  return {stop != text.c_str(), size_t(stop - text.c_str()), stop != text.c_str() ? clamped : -7};
}

template <class T>
Reading<T> Read(const char* (*reader)(const char*, const char*, T&), const std::string& buffer, size_t length) {
  T value = T(-7);
  const char* stop = reader(buffer.data(), buffer.data() + length, value);
  return {stop != nullptr, stop ? size_t(stop - buffer.data()) : 0, value};
}

bool Same(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);  // payloads aside
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool Same(int32_t a, int32_t b) { return a == b; }

template <class T>
void ExpectSameReading(const char* reader, const std::string& text, const Reading<T>& got, const Reading<T>& want) {
  EXPECT_EQ(got.ok, want.ok) << reader << " \"" << text << '"';
  EXPECT_EQ(got.stop, want.ok ? want.stop : 0) << reader << " \"" << text << '"';
  EXPECT_TRUE(Same(got.value, want.value)) << reader << " \"" << text << "\" " << got.value << " vs " << want.value;
}

// Runs every reader on `text` (which must not start with white space: the readers leave that to
// their callers, strtof does not) and compares with the C library. The in-line readers get the
// text followed by a line feed and some more text, as a line of a file has it.
void ExpectSameAsC(const std::string& text) {
  const std::string line = text + "\n1234567890123456";
  const Reading<float> f = ByStrtof(text);
  const Reading<int32_t> i = ByStrtol(text);
  ExpectSameReading("ScanDecimalFloat", text, Read(&ScanDecimalFloat, text, text.size()), f);
  ExpectSameReading("ScanDecimalInt", text, Read(&ScanDecimalInt, text, text.size()), i);
  if (text.find('\n') != std::string::npos) return;
  ExpectSameReading("ScanDecimalFloatInLine", text, Read(&ScanDecimalFloatInLine, line, line.size()), f);
  ExpectSameReading("ScanDecimalIntInLine", text, Read(&ScanDecimalIntInLine, line, line.size()), i);
}

TEST(DecimalNumbers, EdgeCasesReadAsTheCLibraryReadsThem) {
  const char* cases[] = {
      // plain forms, signs, points without digits on one side
      "0", "-0", "+0", "7", "-7", "1.5", "-2.25", "+.5", "-.5", "7.", ".", "-", "+", "+-1", "--1", "-+1",
      "0.000001", "123.456789", "9999999.9999999", "0.1234567", "12345678.1", "1234567.12345678",
      // exponents, complete and not
      "1e5", "1E5", "1e", "1e+", "1e-", "1e+3x", "2.5e-3", "-2.25e1", "1e22", "1e23", "1e-22", "1e-23",
      "3.4028235e38", "3.4028236e38", "1e39", "1e-38", "1e-45", "1e-46", "1e999", "1e-999",
      // hexadecimal, infinities and nans
      "0x10", "0X1p3", "0x", "0x.8", "-0x1.8p1", "0xg", "inf", "-INF", "infinity", "infinit", "nan",
      "NaN(123)", "nan(", "nan()x",
      // midpoints between floats and their neighbours: one rounding, not two
      "16777217", "16777217.0", "16777217.000000001", "8388608.5", "8388609.5", "0.5000000298023224",
      "33554435", "16777218.999999999", "8.03369665145874", "8.46465253829956", "9.60000467300415",
      "0.784159392118454",
      // integers around the int32 range and long runs of digits
      "2147483647", "2147483648", "-2147483648", "-2147483649", "99999999999999999999",
      "-99999999999999999999", "0000000000000000000001", "00000000", "1234567", "12345678", "-1234567",
      "123456789", "1234567890", "12345678901234567890.5", "0.00000000000000000000000001",
      // what follows a number
      "3/4", "5//6", "1.5.5", "12e3e4", "7 8", "1\n2", "1\t", "1x",
      // not numbers at all
      "", "x", "e5", ". 5", "\x80", "/1",
  };
  for (const char* text : cases) ExpectSameAsC(text);
}

// Random text built from the pieces numbers are made of, and from what often stands next to them.
std::string RandomText(std::mt19937& rng) {
  static const char* const kPieces[] = {"-", "+", ".", "e", "E", "e-", "e+", "x", "0x", "/", " ", "inf",
                                        "nan", "\n", "00", "9", "5", "1", "0"};
  std::string s;
  const int parts = 1 + int(rng() % 6);
  for (int k = 0; k < parts; ++k) {
    if (rng() % 3) {
      const int digits = int(rng() % (rng() % 4 ? 9 : 24));
      for (int d = 0; d < digits; ++d) s += char('0' + rng() % 10);
    } else {
      s += kPieces[rng() % std::size(kPieces)];
    }
  }
  if (!s.empty() && (s[0] == ' ' || s[0] == '\n')) s[0] = '1';
  return s;
}

TEST(DecimalNumbers, RandomTextReadsAsTheCLibraryReadsIt) {
  std::mt19937 rng(20240617);
  for (int i = 0; i < 200000; ++i) {
    ExpectSameAsC(RandomText(rng));
    if (HasFailure()) return;
  }
}

// Decimal texts close to the midpoints between neighbouring floats, where a reader that rounds
// twice (to double, then to float) goes wrong, written with 6 to 19 significant digits.
TEST(DecimalNumbers, NearMidpointsRoundOnce) {
  std::mt19937 rng(77);
  char text[64];
  for (int i = 0; i < 100000; ++i) {
    const uint32_t bits = rng() & 0x7F7FFFFFu;  // finite, positive
    float f;
    std::memcpy(&f, &bits, sizeof f);
    const double mid = (double(f) + double(std::nextafter(f, INFINITY))) / 2;
    const int digits = 6 + int(rng() % 14);
    std::snprintf(text, sizeof text, rng() % 2 ? "%.*e" : "%.*f", digits - 1, mid);
    if (std::strlen(text) > 40) std::snprintf(text, sizeof text, "%.*e", digits - 1, mid);
    ExpectSameAsC(text);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace zarn::test
