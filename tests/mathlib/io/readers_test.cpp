// The shared readers every loader relies on for staying inside its buffer.
#include <gtest/gtest.h>

#include <cmath>

#include "io/byte_reader.h"
#include "io/file_image.h"
#include "io/text_scanner.h"
#include "support/files.h"

namespace zarn::test {
namespace {

// Each case gives the text, whether a number is read, its value and the offset where reading
// stops. "  \n\t-17x" stops at 7: four white-space characters, then "-17". Out-of-range digits
// clamp to INT32_MAX or INT32_MIN but are still all consumed, so the stop is 11 or 21.
TEST(TextScanner, IntegersFollowTheCConversion) {
  struct Case {
    std::string_view text;
    bool ok;
    int32_t value;
    size_t stop;
  } cases[] = {
      {"42", true, 42, 2},          {"  \n\t-17x", true, -17, 7}, {"+8", true, 8, 2},
      {"-", false, 0, 0},           {"abc", false, 0, 0},         {"", false, 0, 0},
      {"99999999999", true, INT32_MAX, 11},
      {"-99999999999999999999", true, INT32_MIN, 21},
      {"3/4", true, 3, 1},
  };
  for (const Case& c : cases) {
    TextScanner s(c.text);
    int32_t v = 0;
    EXPECT_EQ(s.ReadInt(v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
      // The offset is checked only after a successful read.
      EXPECT_EQ(s.Offset(), c.stop) << c.text;
    }
  }
}

// "1e" reads 1 and stops at 1, because an exponent with no digits is not consumed. "1e999"
// overflows to infinity yet consumes all five characters. In " -2.25e1 " the leading space counts
// toward the stop of 8, but the trailing space does not.
TEST(TextScanner, FloatsFollowTheCConversion) {
  struct Case {
    std::string_view text;
    bool ok;
    float value;
    size_t stop;
  } cases[] = {
      {"1.5", true, 1.5f, 3},     {" -2.25e1 ", true, -22.5f, 8}, {"+.5", true, 0.5f, 3},
      {"7.", true, 7.0f, 2},      {"1e", true, 1.0f, 1},          {"0x10", true, 16.0f, 4},
      {"-inf", true, -INFINITY, 4}, {"infinity", true, INFINITY, 8}, {"1e999", true, INFINITY, 5},
      {".", false, 0, 0},         {"+-1", false, 0, 0},           {"x1", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    TextScanner s(c.text);
    float v = 0;
    EXPECT_EQ(s.ReadFloat(v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_FLOAT_EQ(v, c.value) << c.text;
      EXPECT_EQ(s.Offset(), c.stop) << c.text;
    }
  }
  // NaN never compares equal to anything, so it is checked with isnan outside the table.
  TextScanner nan("nan(1)");
  float v = 0;
  EXPECT_TRUE(nan.ReadFloat(v));
  EXPECT_TRUE(std::isnan(v));
}

TEST(TextScanner, NeverReadsPastTheGivenText) {
  // The view ends inside a longer number: reading stops at the view's end.
  const std::string text = "12345 6.75";
  // The view "12" ends inside "12345", so 12 is read. In the same way, "6." must give 6 rather
  // than 6.75.
  TextScanner a(std::string_view(text).substr(0, 2));
  int32_t i = 0;
  EXPECT_TRUE(a.ReadInt(i));
  EXPECT_EQ(i, 12);
  TextScanner b(std::string_view(text).substr(6, 2));
  float f = 0;
  EXPECT_TRUE(b.ReadFloat(f));
  EXPECT_FLOAT_EQ(f, 6.0f);
  TextScanner c(std::string_view(text).substr(0, 4));
  EXPECT_EQ(c.NextToken(), "1234");
  EXPECT_EQ(c.NextToken(), "");
}

// Has(offset, length) holds while the range fits in the 8 bytes. A summed UINT64_MAX length or an
// element count times element size that passes 32 bits must not wrap around into range.
TEST(ByteReader, RangesNeverWrap) {
  const uint8_t data[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  const ByteReader r(data);
  EXPECT_TRUE(r.Has(0, 8));
  EXPECT_TRUE(r.Has(8, 0));
  EXPECT_FALSE(r.Has(9, 0));
  EXPECT_FALSE(r.Has(4, UINT64_MAX));
  EXPECT_FALSE(r.HasArray(0, 0xFFFFFFFFull + 1, 1));
  EXPECT_FALSE(r.HasArray(4, 0x80000000ull, 0x80000000ull));
  uint32_t v = 7;
  // A 4-byte read at offset 5 needs byte 8, which is one past the end, so it fails and leaves v
  // unchanged.
  EXPECT_FALSE(r.Read(5, v));
  EXPECT_EQ(v, 7u);
  EXPECT_TRUE(r.Read(4, v));
  EXPECT_EQ(v, 2u);

  ByteCursor c(data);
  EXPECT_EQ(c.Get<uint32_t>(), 1u);
  // Skipping 5 from offset 4 passes the end, and the cursor then stays failed.
  EXPECT_FALSE(c.Skip(5));
  EXPECT_EQ(c.Get<uint8_t>(), 0u);  // sticky failure
  EXPECT_FALSE(c.ok());

  const uint8_t name[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(FixedName(name), "abcd");
  char dst[3];
  // The three-byte destination keeps two characters and the terminator.
  CopyName(dst, "abcd");
  EXPECT_STREQ(dst, "ab");
}

TEST(FileImage, ReadsWholeFilesAndRefusesWhatCannotBeRead) {
  const std::string path = WriteTemp("image.bin", std::string_view("hello"));
  const auto image = ReadFileImage(path.c_str());
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->size(), 5u);
  // An empty file yields an empty image, not a missing one.
  EXPECT_TRUE(ReadFileImage(WriteTemp("empty.bin", std::string_view()).c_str())->empty());
  EXPECT_FALSE(ReadFileImage(nullptr).has_value());
  EXPECT_FALSE(ReadFileImage("").has_value());
  EXPECT_FALSE(ReadFileImage(ProcessTempDir().path().c_str()).has_value());  // a folder
  EXPECT_FALSE(ReadFileImage(ProcessTempDir().File("missing").c_str()).has_value());
}

}  // namespace
}  // namespace zarn::test
