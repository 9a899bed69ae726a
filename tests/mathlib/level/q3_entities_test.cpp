// Entity origins from the entity text: which lines count and how their numbers are read.
#include <gtest/gtest.h>

#include <string>

#include "level/q3_entities.h"

namespace {

using zarn::q3::EntityOrigin;

// Passes the string's bytes as a span with no terminator, so the parser has to stop on the span's
// length alone; the EmptyText case gives it a zero-length span.
std::vector<EntityOrigin> Parse(const std::string& text) {
  return zarn::q3::ParseEntityOrigins(std::span<const char>(text.data(), text.size()));
}

// One entity text and the origins expected from it in file order; name becomes the test's name
// through the instantiation's name lambda.
struct OriginCase {
  const char* name;
  std::string text;
  std::vector<EntityOrigin> expected;
};

class EntityOrigins : public ::testing::TestWithParam<OriginCase> {};

TEST_P(EntityOrigins, ParsesAsTheToolsDo) {
  const OriginCase& c = GetParam();
  const auto got = Parse(c.text);
  // The sizes are asserted first so the loop below never indexes past the end of either vector.
  ASSERT_EQ(got.size(), c.expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].x, c.expected[i].x) << i;
    EXPECT_EQ(got[i].y, c.expected[i].y) << i;
    EXPECT_EQ(got[i].z, c.expected[i].z) << i;
  }
}

// Worked readings: fractions cut toward zero (12.75 gives 12, -0.5 gives 0, 3.999 gives 3), a line
// with "origin" but no digits still counts as (0, 0, 0), only a first token that is exactly
// "origin" counts, and out-of-range numbers clamp to the 32-bit limits.
INSTANTIATE_TEST_SUITE_P(
    Lines, EntityOrigins,
    ::testing::Values(
        OriginCase{"ThreeInFileOrder",
                   "{\n\"origin\" \"1 2 3\"\n}\n{\n\"origin\" \"4 5 6\"\n\"origin\" \"7 8 9\"\n}\n",
                   {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        OriginCase{"FractionsDropped", "\"origin\" \"12.75 -0.5 3.999\"\n", {{12, 0, 3}}},
        OriginCase{"Signs", "\"origin\" \"-64 +128 -24\"", {{-64, 128, -24}}},
        OriginCase{"NoDigitsGiveZero", "\"origin\" \"abc\"\n\"origin\"\n", {{0, 0, 0}, {0, 0, 0}}},
        OriginCase{"FirstTokenOnlyContainsOrigin", "\"_origin_x\" \"1 2 3\"\n\"angle\" \"origin 2 3\"\n",
                   {{1, 2, 3}}},
        OriginCase{"TabsAndCarriageReturns", "\t\"origin\"\t\"5\t6 7\"\r\n", {{5, 6, 7}}},
        OriginCase{"EmptyLinesAreSkipped", "\n\n\"origin\" \"1 1 1\"\n\n", {{1, 1, 1}}},
        // Real maps put long message, music and target lines among their entities (often near
        // the top); no length ends the reading, and a long origin line is read like a short one.
        OriginCase{"LongLinesDoNotEndTheReading",
                   "\"message\" \"" + std::string(200, 'm') + "\"\n\"origin\" \"7 7 7\"\n\"origin\" \"1 2 3\"" +
                       std::string(49, ' ') + "\n\"origin\" \"4 5 6\"\n",
                   {{7, 7, 7}, {1, 2, 3}, {4, 5, 6}}},
        OriginCase{"VeryLongOriginLine",
                   "\"origin\" \"-8 16 32\"" + std::string(100000, ' ') + "x\n\"origin\" \"1 1 1\"",
                   {{-8, 16, 32}, {1, 1, 1}}},
        OriginCase{"HugeNumbersSaturate", "\"origin\" \"99999999999 -99999999999 0\"",
                   {{2147483647, -2147483647 - 1, 0}}},
        OriginCase{"EmptyText", "", {}}),
    [](const ::testing::TestParamInfo<OriginCase>& info) { return std::string(info.param.name); });

// OriginForLevel maps file (x, y, z) to (x, z, -y), so (64, -128, 24) becomes (64, 24, 128);
// OriginForEntityQuery also negates x, giving (-64, 24, 128).
TEST(EntityAxes, LevelAndEntityQueryUseTheirOwnAxes) {
  const EntityOrigin o{64, -128, 24};
  const VECTOR a = zarn::q3::OriginForLevel(o);
  const VECTOR b = zarn::q3::OriginForEntityQuery(o);
  EXPECT_FLOAT_EQ(a.x, 64);
  EXPECT_FLOAT_EQ(a.y, 24);
  EXPECT_FLOAT_EQ(a.z, 128);
  EXPECT_FLOAT_EQ(b.x, -64);
  EXPECT_FLOAT_EQ(b.y, 24);
  EXPECT_FLOAT_EQ(b.z, 128);
}

}  // namespace
