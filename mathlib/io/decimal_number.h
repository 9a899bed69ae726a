// Decimal numbers by the C conversion rules of %d and %f, read from a buffer that is not
// zero-terminated. White space before the number is the caller's to skip; a number is an optional
// sign and then digits, and reading stops at the first character that does not fit (never past
// the buffer's end). The results are those of strtol (clamped to int32) and strtof.
//
// Floats with up to 19 significant digits and a decimal exponent within 10^±22 are read without
// the library: the digits make an exact integer m, and m × 10^e or m / 10^-e is one correctly
// rounded double operation (both factors are exact doubles). Rounding that double to float gives
// the correctly rounded float unless the double fell exactly on a midpoint between two floats (the
// one case where rounding twice can differ from rounding once). That case and every other form
// (hexadecimal, inf, nan, long mantissas, large exponents) go through the C++ library. The
// in-line reader below trades the division for a product and a wider guard around midpoints.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace zarn {

inline bool IsDecimalDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

namespace decimal_detail {

// The word constants of the eight-character readers. They live in the library's data rather than
// in the code: a reader inlined into a loop then takes them as memory operands, instead of
// building each 64-bit immediate again at every number.
struct WordConstants {
  uint64_t zeros;      // eight '0' characters
  uint64_t aboveNine;  // added to a character, sets its top bit from ':' on
  uint64_t topBits;    // the top bit of every byte
  uint64_t lowBytes;   // bytes 0 and 4
  uint64_t scaleLow;   // 100 and 1000000 << 32: digit pairs to quads, quads to the whole
  uint64_t scaleHigh;  // 1 and 10000 << 32
};
extern const WordConstants kWord;

// Eight characters as one word, the first in the lowest byte.
inline uint64_t LoadEight(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Where the run of digits that starts a word ends: the index of the top bit of the first byte
// that is not '0' to '9' (8n + 7 for a run of n digits, 64 for eight digits), given the word and
// word - kWord.zeros. A byte's top bit ends up set unless it is a digit; carries and borrows only move
// towards the later bytes, so the lowest flagged byte is the first non-digit.
inline int DigitRunEnd(uint64_t word, uint64_t values) {
  return std::countr_zero(((word + kWord.aboveNine) | values) & kWord.topBits);
}

// The number that a run of 1 to 7 digit values makes, given its end as DigitRunEnd tells it: the
// run is moved to the top bytes (what follows it falls out, zeros come in), then pairs, quads and
// the whole are formed in three multiplications.
inline uint32_t RunValue(uint64_t values, int runEnd) {
  uint64_t v = values << (64 - (runEnd & 0x38));
  v = v * 10 + (v >> 8);
  v = (((v & kWord.lowBytes) * kWord.scaleLow) + (((v >> 16) & kWord.lowBytes) * kWord.scaleHigh)) >> 32;
  return static_cast<uint32_t>(v);
}

// Adds the run of digits at p to m (m = m * 10^n + run) and returns the run's end. The caller
// guarantees a character that is not a digit before the buffer ends.
template <class T>
[[gnu::always_inline]] inline const char* AccumulateDigitsInLine(const char* p, T& m) {
  for (;;) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) return p;
    m = m * 10 + digit;
    ++p;
  }
}

}  // namespace decimal_detail

// %d: an optional sign and at least one digit; values beyond the int32 range saturate. Returns
// the first character after the number, or null (out untouched) when no number starts at p.
const char* ScanDecimalInt(const char* p, const char* end, int32_t& out);

// %f: decimal, exponent, hexadecimal, inf and nan forms as strtof reads them. Returns the first
// character after the number, or null (out untouched) when no number starts at p.
const char* ScanDecimalFloat(const char* p, const char* end, float& out);

// A number that starts with its sign: the sign, then as below.
const char* ScanDecimalIntSigned(const char* p, const char* end, int32_t& out);

// The same two for text that holds a character ending the number before `end` (a line feed at
// the end of every line, say): the common forms are then read without checking for the end at
// every character, and the rest goes to the readers above.
[[gnu::always_inline]] inline const char* ScanDecimalIntInLine(const char* p, const char* end, int32_t& out) {
  using namespace decimal_detail;
  if (!IsDecimalDigit(*p)) return ScanDecimalIntSigned(p, end, out);
  if (end - p >= 8) {  // up to seven digits in one word
    const uint64_t word = LoadEight(p);
    const int runEnd = DigitRunEnd(word, word - kWord.zeros);
    if (runEnd <= 63) {  // one to seven digits (there is one at least)
      out = static_cast<int32_t>(RunValue(word - kWord.zeros, runEnd));
      return p + (runEnd >> 3);
    }
  }
  const char* q = p;
  uint32_t value = 0;
  q = AccumulateDigitsInLine(q, value);
  // One to nine digits fit an int32 as they are; longer runs may saturate (and may have wrapped
  // here, unsigned), so the general reader takes them from the start.
  if (q - p > 9) return ScanDecimalInt(p, end, out);
  out = static_cast<int32_t>(value);
  return q;
}

[[gnu::always_inline]] inline const char* ScanDecimalFloatInLine(const char* p, const char* end, float& out) {
  // The doubles nearest 10^-k.
  static constexpr double kTenths[16] = {1e0,  1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                         1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
  using namespace decimal_detail;
  static constexpr uint32_t kScale[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  const char* q = p + (*p == '-' || *p == '+');
  const char* const first = q;
  uint64_t m = 0;
  q = AccumulateDigitsInLine(q, m);  // the whole part is short in most text
  long digits = q - first;
  long fraction = 0;
  if (*q == '.') {
    const char* f = q + 1;
    const uint64_t word = end - f >= 8 ? LoadEight(f) : 0;  // 0 is no digit: read byte by byte
    const int runEnd = DigitRunEnd(word, word - kWord.zeros);
    if (static_cast<unsigned>(runEnd - 15) <= 48) {  // one to seven digits
      m = m * kScale[runEnd >> 3] + RunValue(word - kWord.zeros, runEnd);
      q = f + (runEnd >> 3);
    } else {
      q = AccumulateDigitsInLine(f, m);
    }
    fraction = q - f;
    digits += fraction;
  }
  // One to fifteen digits keep m below 2^53, exact in a double. An exponent or the 'x' of a
  // hexadecimal number after the digits is the general reader's.
  const char next = static_cast<char>(*q | 0x20);
  if (static_cast<unsigned long>(digits - 1) < 15 && next != 'e' && next != 'x') {
    // A product rather than a division (several times its latency): 10^-k and the product are
    // rounded once each, so d lies within two units in its last place of m / 10^k. Rounding d
    // to float then gives the float nearest m / 10^k unless a midpoint between two floats lies
    // that close: the 29 bits a float drops read within a few units of half its last place.
    const double d = static_cast<double>(m) * kTenths[fraction];
    const auto dropped = static_cast<uint32_t>(std::bit_cast<uint64_t>(d) & 0x1FFFFFFFu);
    if (dropped - (0x10000000u - 4u) > 8u) {
      const auto value = static_cast<float>(d);
      out = *p == '-' ? -value : value;
      return q;
    }
  }
  return ScanDecimalFloat(p, end, out);
}

}  // namespace zarn
