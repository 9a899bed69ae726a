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

#include "formats/decimal_number.h"

namespace zarn::test {
namespace {

struct Expected {
  bool ok;
  size_t stop;
  float value;
};

Expected ByStrtof(const std::string& text) {
  char* stop = nullptr;
  errno = 0;
  const float v = std::strtof(text.c_str(), &stop);
  return {stop != text.c_str(), size_t(stop - text.c_str()), v};
}

struct ExpectedInt {
  bool ok;
  size_t stop;
  int32_t value;
};

ExpectedInt ByStrtol(const std::string& text) {
  char* stop = nullptr;
  const long long v = std::strtoll(text.c_str(), &stop, 10);
  const int32_t clamped = int32_t(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
  return {stop != text.c_str(), size_t(stop - text.c_str()), clamped};
}

bool SameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);  // payloads aside
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Runs every reader on `text` (which must not start with white space: the readers leave that to
// their callers, strtof does not) and compares with the C library. The in-line readers get the
// text followed by a line feed and some more text, as a line of a file has it.
void ExpectSameAsC(const std::string& text) {
  const Expected f = ByStrtof(text);
  const ExpectedInt i = ByStrtol(text);
  const std::string line = text + "\n1234567890123456";
  const char* lineEnd = line.data() + line.size();
  const bool inLine = text.find('\n') == std::string::npos;

  float bounded = -7.0f;
  const char* stop = ScanDecimalFloat(text.data(), text.data() + text.size(), bounded);
  ASSERT_EQ(stop != nullptr, f.ok) << '"' << text << '"';
  if (f.ok) {
    EXPECT_EQ(size_t(stop - text.data()), f.stop) << '"' << text << '"';
    EXPECT_TRUE(SameFloat(bounded, f.value)) << '"' << text << "\" " << bounded << " vs " << f.value;
  } else {
    EXPECT_EQ(bounded, -7.0f) << '"' << text << '"';
  }
  if (inLine) {
    float fast = -7.0f;
    stop = ScanDecimalFloatInLine(line.data(), lineEnd, fast);
    ASSERT_EQ(stop != nullptr, f.ok) << '"' << text << '"';
    if (f.ok) {
      EXPECT_EQ(size_t(stop - line.data()), f.stop) << '"' << text << '"';
      EXPECT_TRUE(SameFloat(fast, f.value)) << '"' << text << "\" " << fast << " vs " << f.value;
    }
  }

  int32_t n = -7;
  stop = ScanDecimalInt(text.data(), text.data() + text.size(), n);
  ASSERT_EQ(stop != nullptr, i.ok) << '"' << text << '"';
  if (i.ok) {
    EXPECT_EQ(size_t(stop - text.data()), i.stop) << '"' << text << '"';
    EXPECT_EQ(n, i.value) << '"' << text << '"';
  } else {
    EXPECT_EQ(n, -7) << '"' << text << '"';
  }
  if (inLine) {
    int32_t m = -7;
    stop = ScanDecimalIntInLine(line.data(), lineEnd, m);
    ASSERT_EQ(stop != nullptr, i.ok) << '"' << text << '"';
    if (i.ok) {
      EXPECT_EQ(size_t(stop - line.data()), i.stop) << '"' << text << '"';
      EXPECT_EQ(m, i.value) << '"' << text << '"';
    }
  }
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
