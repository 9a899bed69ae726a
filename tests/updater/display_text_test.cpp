#include <gtest/gtest.h>

#include "core/display_text.h"

namespace zarnx {
namespace {

// Readable failures: compare as std::string.
std::string S(const std::string& text) { return text; }

TEST(DisplayText, NumbersAsTheWindowShowsThem) {
  EXPECT_EQ(S(SizeText(5000)), "4 kb");
  EXPECT_EQ(S(SizeText(1023)), "0 kb");
  EXPECT_EQ(S(PercentText(2048, 5000)), "40%");  // integer part, never rounded up
  EXPECT_EQ(S(PercentText(5000, 5000)), "100%");
  EXPECT_EQ(S(SpeedText(10240, 1000)), "10 Kb sec");       // 9.999 rounds to 10
  EXPECT_EQ(S(SpeedText(1024, 0)), "10000 Kb sec");        // the first block never divides by 0
  EXPECT_EQ(S(SpeedText(2000 * 1024 + 512, 1000)), "2000.3 Kb sec");
  EXPECT_EQ(S(SpeedText(std::int64_t{1} << 30, 100)), "10475284.72 Kb sec");  // no digit grouping
}

}  // namespace
}  // namespace zarnx
