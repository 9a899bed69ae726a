// The atlas mode's building blocks on hand-made input: character lists, the packer and the
// distance field.
#include "atlas_packer.h"
#include "char_set.h"
#include "distance_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace runefold::atlas {
namespace {

// --- character lists ---------------------------------------------------------------------------

struct RangeCase {
  const char* list;
  bool ok;
  std::size_t count;
  char32_t first;
  char32_t last;
};

TEST(CharSet, RangeListsAndTheirErrors) {
  const RangeCase cases[] = {
      {"32-126", true, 95, 32, 126},
      {"ascii, latin1", true, 95 + 96, 32, 255},
      {"0x400-0x4FF", true, 256, 0x400, 0x4FF},
      {"U+20AC", true, 1, 0x20AC, 0x20AC},
      {"CYRILLIC 65", true, 257, 65, 0x4FF},
      {"65,65 65-66", true, 2, 65, 66},
      {"0xD7FF-0xE000", true, 2, 0xD7FF, 0xE000},  // surrogates are no characters
      {"0x10FFFF", true, 1, 0x10FFFF, 0x10FFFF},
      {"", true, 0, 0, 0},
      {"0x110000", false, 0, 0, 0},
      {"70-65", false, 0, 0, 0},
      {"65-", false, 0, 0, 0},
      {"klingon", false, 0, 0, 0},
      {"12x", false, 0, 0, 0},
  };
  for (const RangeCase& c : cases) {
    std::vector<char32_t> codes = {1};  // left alone on errors
    std::string error;
    EXPECT_EQ(AddRanges(c.list, codes, &error), c.ok) << c.list;
    if (!c.ok) {
      EXPECT_EQ(codes.size(), 1u) << c.list;
      EXPECT_NE(error.find('"'), std::string::npos) << c.list;
      continue;
    }
    codes.erase(codes.begin());
    Normalize(codes);
    ASSERT_EQ(codes.size(), c.count) << c.list;
    if (c.count) {
      EXPECT_EQ(codes.front(), c.first) << c.list;
      EXPECT_EQ(codes.back(), c.last) << c.list;
    }
  }
}

TEST(CharSet, Utf8TextSkipsLineBreaksAndBrokenSequences) {
  std::vector<char32_t> codes;
  // "Aé€😀" on two lines with a byte order mark, then a lone continuation byte, an overlong
  // slash, an encoded surrogate and a sequence cut short at the end.
  const std::string text = "\xEF\xBB\xBF" "A\xC3\xA9\r\n\xE2\x82\xAC\xF0\x9F\x98\x80\x80\xC0\xAF\xED\xA0\x80\xE2\x82";
  const int invalid = AddCharacters(text, codes);
  EXPECT_EQ(codes, (std::vector<char32_t>{U'A', U'\u00E9', U'\u20AC', U'\U0001F600'}));
  EXPECT_GE(invalid, 4);
}

// --- packing -----------------------------------------------------------------------------------

struct Rect {
  int page, x, y, w, h;
};

std::vector<Rect> Placed(const std::vector<PackSize>& sizes, const PackResult& r) {
  std::vector<Rect> rects;
  for (std::size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i].width > 0 && sizes[i].height > 0)
      rects.push_back({r.placements[i].page, r.placements[i].x, r.placements[i].y, sizes[i].width, sizes[i].height});
  return rects;
}

// Every rectangle on its page, and at least `gapX` / `gapY` pixels between any two.
void ExpectSeparated(const std::vector<Rect>& rects, const PackResult& r, int gapX, int gapY) {
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const Rect& a = rects[i];
    ASSERT_GE(a.page, 0);
    ASSERT_LT(a.page, r.pageCount);
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= r.pageWidth && a.y + a.h <= r.pageHeight) << i;
    for (std::size_t k = i + 1; k < rects.size(); ++k) {
      const Rect& b = rects[k];
      if (a.page != b.page) continue;
      const bool apart = a.x + a.w + gapX <= b.x || b.x + b.w + gapX <= a.x || a.y + a.h + gapY <= b.y ||
                         b.y + b.h + gapY <= a.y;
      EXPECT_TRUE(apart) << "rectangles " << i << " and " << k;
    }
  }
}

std::vector<PackSize> GlyphLikeSizes(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<PackSize> sizes;
  for (int i = 0; i < count; ++i) {
    const int h = 4 + static_cast<int>(random() % 28);
    sizes.push_back({i % 17 == 0 ? 0 : 2 + static_cast<int>(random() % 26), h});  // some empty ones
  }
  return sizes;
}

TEST(Packer, RectanglesNeverOverlapAndKeepTheirSpacing) {
  struct Case {
    int page, spacingX, spacingY, count;
  };
  for (const Case& c : {Case{256, 0, 0, 200}, Case{256, 1, 1, 200}, Case{128, 3, 1, 300}, Case{512, 2, 5, 50}}) {
    const std::vector<PackSize> sizes = GlyphLikeSizes(c.count, static_cast<unsigned>(c.page + c.count));
    PackOptions options;
    options.pageWidth = options.pageHeight = c.page;
    options.spacingX = c.spacingX;
    options.spacingY = c.spacingY;
    const PackResult r = PackRects(sizes, options);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.pageWidth, c.page);
    ExpectSeparated(Placed(sizes, r), r, c.spacingX, c.spacingY);
    for (std::size_t i = 0; i < sizes.size(); ++i)
      if (sizes[i].width == 0) {
        EXPECT_EQ(r.placements[i].x + r.placements[i].y + r.placements[i].page, 0);
      }
  }
}

TEST(Packer, FullPagesOpenNewOnesAndOversizedRectanglesAreRefused) {
  // 40 squares of 30 on 64 x 64 pages: four fit a page.
  std::vector<PackSize> sizes(40, PackSize{30, 30});
  PackOptions options;
  options.pageWidth = options.pageHeight = 64;
  options.spacingX = options.spacingY = 2;
  PackResult r = PackRects(sizes, options);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.pageCount, 10);
  ExpectSeparated(Placed(sizes, r), r, 2, 2);

  sizes.push_back({65, 1});
  r = PackRects(sizes, options);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
}

TEST(Packer, PowerOfTwoPagesAreTheSmallestThatHoldEverything) {
  struct Case {
    std::vector<PackSize> sizes;
    int width, height;
  };
  const Case cases[] = {
      {{{10, 10}}, 16, 16},
      {{{16, 16}, {16, 16}}, 32, 16},
      {{{33, 5}}, 64, 8},
      {std::vector<PackSize>(16, PackSize{16, 16}), 64, 64},
      {{}, 1, 1},
  };
  for (const Case& c : cases) {
    PackOptions options;
    options.powerOfTwo = true;
    options.spacingX = options.spacingY = 0;
    const PackResult r = PackRects(c.sizes, options);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.pageCount, 1);
    EXPECT_EQ(r.pageWidth, c.width) << c.sizes.size();
    EXPECT_EQ(r.pageHeight, c.height) << c.sizes.size();
  }
  // Beyond one page, power-of-two pages of the largest such size at most the given one.
  PackOptions options;
  options.powerOfTwo = true;
  options.pageWidth = 100;
  options.pageHeight = 70;
  const PackResult r = PackRects(std::vector<PackSize>(9, PackSize{30, 30}), options);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.pageWidth, 64);
  EXPECT_EQ(r.pageHeight, 64);
  EXPECT_EQ(r.pageCount, 3);
}

// --- distance fields ---------------------------------------------------------------------------

GlyphShape Polygon(std::initializer_list<std::vector<Point>> contours, bool evenOdd = false) {
  GlyphShape shape;
  shape.evenOdd = evenOdd;
  for (const std::vector<Point>& c : contours)
    for (std::size_t i = 0; i < c.size(); ++i) shape.edges.push_back({c[i], c[(i + 1) % c.size()]});
  return shape;
}

std::vector<Point> Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

double BoxDistance(double x0, double y0, double x1, double y1, double px, double py) {
  const double dx = std::max({x0 - px, 0.0, px - x1});
  const double dy = std::max({y0 - py, 0.0, py - y1});
  if (dx > 0 || dy > 0) return -std::hypot(dx, dy);
  return std::min({px - x0, x1 - px, py - y0, y1 - py});
}

TEST(DistanceField, SquareHasExactSignedDistances) {
  const FieldGrid grid{-4, 14, 18, 18};
  for (double range : {2.0, 8.0}) {
    const std::vector<std::uint8_t> field = SignedDistanceField(Polygon({Box(0, 0, 10, 10)}), grid, range);
    for (int j = 0; j < grid.height; ++j) {
      for (int i = 0; i < grid.width; ++i) {
        const double d = BoxDistance(0, 0, 10, 10, grid.left + i + 0.5, grid.top - j - 0.5);
        const double expected = std::clamp(std::round(255.0 * (0.5 + d / range)), 0.0, 255.0);
        EXPECT_NEAR(field[static_cast<std::size_t>(j * grid.width + i)], expected, 1.0) << i << "," << j;
      }
    }
  }
}

TEST(DistanceField, OverlappingContoursMeasureToTheUnionsBoundary) {
  // A plus sign drawn as two overlapping bars, and the same plus as one outline.
  const GlyphShape bars = Polygon({Box(0, 4, 12, 8), Box(4, 0, 8, 12)});
  const GlyphShape plus = Polygon({{{4, 0}, {8, 0}, {8, 4}, {12, 4}, {12, 8}, {8, 8}, {8, 12}, {4, 12}, {4, 8}, {0, 8}, {0, 4}, {4, 4}}});
  const FieldGrid grid{-3, 15, 18, 18};
  const std::vector<std::uint8_t> a = SignedDistanceField(bars, grid, 6.0);
  const std::vector<std::uint8_t> b = SignedDistanceField(plus, grid, 6.0);
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1) << "pixel " << k;
  // The pixel at (6.5, 5.5) is nearest to the inner corner (8, 4), not to the bars' inner edges
  // half a pixel away.
  const std::size_t centre = static_cast<std::size_t>((15 - 6) * 18 + (6 + 3));
  EXPECT_NEAR(a[centre], std::round(255.0 * (0.5 + std::hypot(1.5, 1.5) / 6.0)), 1);
}

TEST(DistanceField, FillRuleDecidesWhetherAnInnerContourIsAHole) {
  // Both contours run the same way: a hole only under the even-odd rule.
  const FieldGrid grid{0, 12, 12, 12};
  const std::size_t centre = 6 * 12 + 6;
  const auto nonZero = SignedDistanceField(Polygon({Box(0, 0, 12, 12), Box(3, 3, 9, 9)}), grid, 4.0);
  const auto evenOdd = SignedDistanceField(Polygon({Box(0, 0, 12, 12), Box(3, 3, 9, 9)}, true), grid, 4.0);
  EXPECT_EQ(nonZero[centre], 255);
  EXPECT_EQ(evenOdd[centre], 0);
  EXPECT_EQ(WindingNumber(Polygon({Box(0, 0, 12, 12), Box(3, 3, 9, 9)}).edges, {6, 6}), 2);
}

TEST(DistanceField, EmptyShapesAndGridsAreHarmless) {
  EXPECT_TRUE(SignedDistanceField(GlyphShape{}, {0, 0, 0, 5}, 4.0).empty());
  const auto field = SignedDistanceField(GlyphShape{}, {0, 4, 4, 4}, 0.0);  // no outline: all outside
  for (std::uint8_t v : field) EXPECT_EQ(v, 0);
}

TEST(GlyphShape, CurvesStayWithinTheFlatness) {
  std::vector<Edge> edges;
  AddQuadratic(edges, {0, 0}, {50, 100}, {100, 0});
  AddCubic(edges, {100, 0}, {100, 50}, {0, 50}, {0, 0});
  ASSERT_GT(edges.size(), 8u);
  // Chord midpoints lie within the flatness of the true curves: check the quadratic's peak.
  double top = 0;
  for (const Edge& e : edges) top = std::max({top, e.a.y, e.b.y});
  EXPECT_NEAR(top, 50.0, kFlatness);
  for (std::size_t i = 1; i < edges.size(); ++i) {
    EXPECT_DOUBLE_EQ(edges[i].a.x, edges[i - 1].b.x);
    EXPECT_DOUBLE_EQ(edges[i].a.y, edges[i - 1].b.y);
  }
}

}  // namespace
}  // namespace runefold::atlas
