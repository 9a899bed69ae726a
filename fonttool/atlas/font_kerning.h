#pragma once
// Kerning pairs as the font gives them, for a chosen set of glyphs, in font units.
//
// Source, as a shaping engine chooses it: the GPOS table when it has a "kern" feature, else the
// legacy "kern" table. From GPOS: every lookup that the "kern" feature of any script or language
// names, in lookup order, each applied once; in a lookup the first pair-adjustment subtable that
// matches a pair decides it (a class-based subtable matches every second glyph once it covers
// the first, as in shaping). A pair's amount is the change of the first glyph's advance
// (XAdvance of its value record), summed over the lookups. Lookups flagged to skip base glyphs
// or ligatures skip those pairs, and marks (GDEF class 3) are never kerned: a text renderer that
// reads a bitmap-font descriptor places marks by no pair rule. A subtable or language system that
// a table names twice is read once. From the kern table: horizontal
// format-0 subtables of both the Microsoft and the Apple header, added up (an "override"
// subtable replaces the sum so far); cross-stream and minimum-value subtables are skipped.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

namespace runefold::atlas {

enum class KerningSource { None, Gpos, KernTable };

struct GlyphKerning {
  std::uint16_t left = 0;  // glyph ids
  std::uint16_t right = 0;
  int amount = 0;  // font units; never 0 in a result
};

struct KerningResult {
  KerningSource source = KerningSource::None;
  std::vector<GlyphKerning> pairs;  // sorted by left, then right glyph
  // False when the tables asked for more work than kKerningWorkLimit steps plus
  // kKerningWorkPerPair for each pair of asked glyphs (a damaged or hostile font does; real ones
  // need a few steps per pair); the pairs found until then are kept.
  bool complete = true;
};

inline constexpr long long kKerningWorkLimit = 20'000'000;
inline constexpr long long kKerningWorkPerPair = 16;

// `gpos`, `gdef`, `kern`: the tables' bytes (empty when the font has none). `glyphs`: the glyphs
// whose pairs are wanted; repeats and glyphs outside the font are harmless.
KerningResult ReadKerning(std::span<const std::uint8_t> gpos, std::span<const std::uint8_t> gdef,
                          std::span<const std::uint8_t> kern, std::span<const std::uint16_t> glyphs);

struct CharacterKerning {
  char32_t first = 0;
  char32_t second = 0;
  int amount = 0;  // pixels
};

// The kerning of characters: every pair of characters whose glyphs kern (`codesOf` lists the
// characters of each glyph), with the amount turned into pixels by `toPixels`; pairs that come
// to 0 are left out. Sorted by first, then second character. A font that maps thousands of
// characters to a few kerned glyphs would multiply them into billions of pairs: at most
// kMaxCharacterKernings are given, and `complete` (when given) is cleared when some were left out.
inline constexpr std::size_t kMaxCharacterKernings = std::size_t{1} << 22;
std::vector<CharacterKerning> KerningByCharacter(const KerningResult& kerning,
                                                 const std::multimap<std::uint32_t, char32_t>& codesOf,
                                                 const std::function<int(int)>& toPixels, bool* complete = nullptr);

}  // namespace runefold::atlas
