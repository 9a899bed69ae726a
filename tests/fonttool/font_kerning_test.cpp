// Kerning from hand-built GPOS, GDEF and kern tables: which subtable decides a pair, how lookups
// add up, marks, extension lookups, both kern table headers, and damaged tables.
#include "font_kerning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

namespace runefold::atlas {
namespace {

// A table under construction: its own bytes and the tables its 16- or 32-bit offsets point to.
// Flattening places each child after its parent, so offsets are relative to the parent's start.
struct Table {
  std::vector<std::uint8_t> bytes;
  std::vector<std::pair<std::size_t, std::shared_ptr<Table>>> links;
  std::vector<std::pair<std::size_t, std::shared_ptr<Table>>> links32;

  Table& U16(int v) {
    bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    return *this;
  }
  Table& U32(std::uint32_t v) { return U16(static_cast<int>(v >> 16)).U16(static_cast<int>(v & 0xFFFF)); }
  Table& Tag(const char* t) { return U16((t[0] << 8) | t[1]).U16((t[2] << 8) | t[3]); }
  Table& Link(std::shared_ptr<Table> child) {
    links.emplace_back(bytes.size(), std::move(child));
    return U16(0);
  }
  Table& Link32(std::shared_ptr<Table> child) {
    links32.emplace_back(bytes.size(), std::move(child));
    return U32(0);
  }
};
using TablePtr = std::shared_ptr<Table>;
TablePtr New() { return std::make_shared<Table>(); }

std::vector<std::uint8_t> Flatten(const Table& t) {
  std::vector<std::uint8_t> out = t.bytes;
  auto place = [&](std::size_t at, const Table& child, bool wide) {
    const std::size_t offset = out.size();
    const std::vector<std::uint8_t> bytes = Flatten(child);
    out.insert(out.end(), bytes.begin(), bytes.end());
    const std::size_t width = wide ? 4 : 2;
    for (std::size_t k = 0; k < width; ++k) out[at + k] = static_cast<std::uint8_t>(offset >> (8 * (width - 1 - k)));
  };
  for (const auto& [at, child] : t.links) place(at, *child, false);
  for (const auto& [at, child] : t.links32) place(at, *child, true);
  return out;
}

// Glyph ids of the examples.
enum : int { A = 1, B = 2, V = 3, W = 4, X = 5, Y = 6, M = 7 };

TablePtr Coverage(std::initializer_list<int> glyphs) {
  auto t = New();
  t->U16(1).U16(static_cast<int>(glyphs.size()));
  for (int g : glyphs) t->U16(g);
  return t;
}

TablePtr ClassRanges(std::initializer_list<std::array<int, 3>> ranges) {
  auto t = New();
  t->U16(2).U16(static_cast<int>(ranges.size()));
  for (const auto& r : ranges) t->U16(r[0]).U16(r[1]).U16(r[2]);
  return t;
}

// Pair adjustment format 1 for one first glyph: (second glyph, XAdvance) records.
TablePtr PairList(int first, std::initializer_list<std::pair<int, int>> pairs) {
  auto set = New();
  set->U16(static_cast<int>(pairs.size()));
  for (const auto& [second, amount] : pairs) set->U16(second).U16(amount);
  auto t = New();
  t->U16(1).Link(Coverage({first})).U16(0x0004).U16(0).U16(1).Link(set);
  return t;
}

// Format 2: first glyphs A, B in class 1; V, W, X in class 2 = 1; one amount for (1, 1).
TablePtr ClassPairs(int amount) {
  auto t = New();
  t->U16(2).Link(Coverage({A, B})).U16(0x0004).U16(0).Link(ClassRanges({{A, B, 1}}))
      .Link(ClassRanges({{V, X, 1}})).U16(2).U16(2);
  t->U16(0).U16(0).U16(0).U16(amount);  // class1 0 x {0, 1}, class1 1 x {0, 1}
  return t;
}

TablePtr Lookup(int type, std::initializer_list<TablePtr> subtables) {
  auto t = New();
  t->U16(type).U16(0).U16(static_cast<int>(subtables.size()));
  for (const TablePtr& s : subtables) t->Link(s);
  return t;
}

TablePtr Extension(TablePtr subtable) {
  auto t = New();
  t->U16(1).U16(2).Link32(std::move(subtable));
  return t;
}

// A script list with one script whose default language system uses feature 0, and a feature
// list whose feature 0 names lookups 0 .. lookupCount - 1.
TablePtr OneScript() {
  auto langSys = New();
  langSys->U16(0).U16(0xFFFF).U16(1).U16(0);
  auto script = New();
  script->Link(langSys).U16(0);
  auto scripts = New();
  scripts->U16(1).Tag("DFLT").Link(script);
  return scripts;
}

TablePtr OneFeature(const char* tag, int lookupCount) {
  auto featureTable = New();
  featureTable->U16(0).U16(lookupCount);
  for (int i = 0; i < lookupCount; ++i) featureTable->U16(i);
  auto features = New();
  features->U16(1).Tag(tag).Link(featureTable);
  return features;
}

std::vector<std::uint8_t> Gpos(std::initializer_list<TablePtr> lookups, const char* feature = "kern") {
  auto scripts = OneScript();
  auto features = OneFeature(feature, static_cast<int>(lookups.size()));
  auto lookupList = New();
  lookupList->U16(static_cast<int>(lookups.size()));
  for (const TablePtr& l : lookups) lookupList->Link(l);
  Table gpos;
  gpos.U16(1).U16(0).Link(scripts).Link(features).Link(lookupList);
  return Flatten(gpos);
}

std::vector<std::uint8_t> MarkGdef(int mark) {
  Table gdef;
  gdef.U16(1).U16(0).Link(ClassRanges({{mark, mark, 3}})).U16(0).U16(0).U16(0);
  return Flatten(gdef);
}

const std::vector<std::uint16_t> kAll = {A, B, V, W, X, Y, M};

int Amount(const KerningResult& r, int left, int right) {
  for (const GlyphKerning& k : r.pairs)
    if (k.left == left && k.right == right) return k.amount;
  return 0;
}

TEST(FontKerning, FirstMatchingSubtableDecidesAndLookupsAddUp) {
  const auto gpos = Gpos({Lookup(2, {PairList(A, {{V, -50}, {W, -30}, {M, -70}}), ClassPairs(-10)}),
                          Lookup(9, {Extension(PairList(A, {{V, -5}}))})});
  const auto gdef = MarkGdef(M);
  const KerningResult r = ReadKerning(gpos, gdef, {}, kAll);
  EXPECT_EQ(r.source, KerningSource::Gpos);
  struct Case {
    int left, right, amount;
  };
  for (const Case& c : {Case{A, V, -55},    // list, then the extension lookup adds
                        Case{A, W, -30},    // the list decides; the classes are not consulted
                        Case{A, X, -10},    // not in the list: the class subtable
                        Case{B, V, -10},    // the list does not cover B
                        Case{B, Y, 0},      // class 0 of the class subtable: decided, nothing
                        Case{A, M, 0},      // marks are never kerned
                        Case{V, A, 0}}) {   // pairs run one way
    EXPECT_EQ(Amount(r, c.left, c.right), c.amount) << c.left << "," << c.right;
  }
  for (const GlyphKerning& k : r.pairs) EXPECT_NE(k.amount, 0);
  EXPECT_TRUE(std::is_sorted(r.pairs.begin(), r.pairs.end(), [](const GlyphKerning& a, const GlyphKerning& b) {
    return a.left != b.left ? a.left < b.left : a.right < b.right;
  }));
  // Only pairs of the asked glyphs.
  const std::vector<std::uint16_t> some = {A, W};
  const KerningResult few = ReadKerning(gpos, gdef, {}, some);
  ASSERT_EQ(few.pairs.size(), 1u);
  EXPECT_EQ(Amount(few, A, W), -30);
}

// A kern table of the Microsoft layout with the given subtables (coverage, pairs).
std::vector<std::uint8_t> KernTable(std::initializer_list<std::pair<int, std::vector<std::array<int, 3>>>> subtables) {
  Table t;
  t.U16(0).U16(static_cast<int>(subtables.size()));
  for (const auto& [coverage, pairs] : subtables) {
    t.U16(0).U16(14 + 6 * static_cast<int>(pairs.size())).U16(coverage);
    t.U16(static_cast<int>(pairs.size())).U16(0).U16(0).U16(0);
    for (const auto& p : pairs) t.U16(p[0]).U16(p[1]).U16(p[2]);
  }
  return Flatten(t);
}

TEST(FontKerning, LegacyKernTableWhenGposHasNoKernFeature) {
  const auto kern = KernTable({{0x0001, {{A, V, -40}, {A, W, -20}}},
                               {0x0009, {{A, V, -3}}},        // override: replaces A,V
                               {0x0005, {{A, W, -99}}},       // cross-stream: skipped
                               {0x0101, {{A, X, -99}}}});     // format 1: skipped
  const auto otherFeature = Gpos({Lookup(2, {PairList(A, {{V, -50}})})}, "mark");
  for (const auto& gpos : {std::vector<std::uint8_t>{}, otherFeature}) {
    const KerningResult r = ReadKerning(gpos, {}, kern, kAll);
    EXPECT_EQ(r.source, KerningSource::KernTable);
    EXPECT_EQ(Amount(r, A, V), -3);
    EXPECT_EQ(Amount(r, A, W), -20);
    EXPECT_EQ(Amount(r, A, X), 0);
  }
  // The Apple layout: 32-bit version and count, 32-bit subtable lengths.
  Table apple;
  apple.U32(0x00010000).U32(1).U32(8 + 8 + 6).U16(0).U16(0);
  apple.U16(1).U16(0).U16(0).U16(0).U16(B).U16(Y).U16(-7);
  const KerningResult r = ReadKerning({}, {}, Flatten(apple), kAll);
  EXPECT_EQ(Amount(r, B, Y), -7);
  // A GPOS "kern" feature wins over the kern table.
  EXPECT_EQ(ReadKerning(Gpos({Lookup(2, {PairList(A, {{V, -50}})})}), {}, kern, kAll).source, KerningSource::Gpos);
}

TEST(FontKerning, DamagedTablesGiveFewerPairsButNeverFail) {
  const auto gpos = Gpos({Lookup(2, {PairList(A, {{V, -50}, {W, -30}}), ClassPairs(-10)}),
                          Lookup(9, {Extension(PairList(A, {{V, -5}}))})});
  const auto kern = KernTable({{0x0001, {{A, V, -40}, {A, W, -20}}}});
  for (std::size_t cut = 0; cut < gpos.size(); ++cut) {
    const std::vector<std::uint8_t> shortGpos(gpos.begin(), gpos.begin() + static_cast<std::ptrdiff_t>(cut));
    ReadKerning(shortGpos, {}, {}, kAll);
  }
  for (std::size_t cut = 0; cut < kern.size(); ++cut) {
    const std::vector<std::uint8_t> shortKern(kern.begin(), kern.begin() + static_cast<std::ptrdiff_t>(cut));
    ReadKerning({}, {}, shortKern, kAll);
  }
  std::mt19937 random(7);
  std::vector<std::uint16_t> every(65536);
  for (std::size_t g = 0; g < every.size(); ++g) every[g] = static_cast<std::uint16_t>(g);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> bent = round % 2 ? gpos : kern;
    for (int k = 0; k < 4; ++k) bent[random() % bent.size()] = static_cast<std::uint8_t>(random());
    const KerningResult r = round % 2 ? ReadKerning(bent, {}, {}, kAll) : ReadKerning({}, {}, bent, kAll);
    for (const GlyphKerning& k : r.pairs) EXPECT_NE(k.amount, 0);
  }
  // Every glyph id at once: the pair walk stays within the asked set.
  EXPECT_EQ(Amount(ReadKerning(gpos, {}, {}, every), A, V), -55);
}

// A GPOS table whose kern feature names lookups 0 .. lookupCount - 1 of `lookupList` (already
// flattened, so that many entries can share one lookup). The header is built by hand: the three
// lists follow it in order, all within 16-bit offsets; empty when they do not fit.
std::vector<std::uint8_t> GposOverList(int lookupCount, const std::vector<std::uint8_t>& lookupList) {
  const std::vector<std::uint8_t> scriptBytes = Flatten(*OneScript());
  const std::vector<std::uint8_t> featureBytes = Flatten(*OneFeature("kern", lookupCount));
  const std::size_t featuresAt = 10 + scriptBytes.size();
  const std::size_t listAt = featuresAt + featureBytes.size();
  if (listAt >= 65536) return {};
  Table header;
  header.U16(1).U16(0).U16(10).U16(static_cast<int>(featuresAt)).U16(static_cast<int>(listAt));
  std::vector<std::uint8_t> bytes = header.bytes;
  for (const std::vector<std::uint8_t>* part : {&scriptBytes, &featureBytes, &lookupList})
    bytes.insert(bytes.end(), part->begin(), part->end());
  return bytes;
}

TEST(FontKerning, TablesThatAskForEndlessWorkAreCutShort) {
  // 30000 lookup entries that all name one lookup whose pair set holds 10000 records: shaping
  // would walk 300 million records.
  constexpr int kLookups = 30000, kRecords = 10000;
  auto pairs = New();
  pairs->U16(1).Link(Coverage({A})).U16(0x0004).U16(0).U16(1);
  auto set = New();
  set->U16(kRecords);
  for (int k = 0; k < kRecords; ++k) set->U16(V).U16(-1);
  pairs->Link(set);
  auto lookupList = New();
  lookupList->U16(kLookups);
  const int lookupAt = 2 + 2 * kLookups;
  for (int k = 0; k < kLookups; ++k) lookupList->U16(lookupAt);
  lookupList->U16(2).U16(0).U16(1).U16(8);  // the one lookup, its subtable right after it
  const std::vector<std::uint8_t> subtable = Flatten(*pairs);
  lookupList->bytes.insert(lookupList->bytes.end(), subtable.begin(), subtable.end());
  const std::vector<std::uint8_t> bytes = GposOverList(kLookups, lookupList->bytes);
  ASSERT_FALSE(bytes.empty());
  const KerningResult r = ReadKerning(bytes, {}, {}, kAll);
  EXPECT_FALSE(r.complete);
  EXPECT_LT(Amount(r, A, V), -1000);  // many lookups applied before the reader stopped
}

TEST(FontKerning, LongSubtableListsUnderEveryLookupAreCutShort) {
  // 30000 lookup entries that all name one lookup listing the same small subtable 16000 times:
  // reading the subtable lists alone would take 480 million steps.
  constexpr int kLookups = 30000, kSubtables = 16000;
  auto lookupList = New();
  lookupList->U16(kLookups);
  const int lookupAt = 2 + 2 * kLookups;
  for (int k = 0; k < kLookups; ++k) lookupList->U16(lookupAt);
  lookupList->U16(2).U16(0).U16(kSubtables);
  for (int k = 0; k < kSubtables; ++k) lookupList->U16(6 + 2 * kSubtables);
  const std::vector<std::uint8_t> subtable = Flatten(*PairList(A, {{V, -1}}));
  lookupList->bytes.insert(lookupList->bytes.end(), subtable.begin(), subtable.end());
  const std::vector<std::uint8_t> bytes = GposOverList(kLookups, lookupList->bytes);
  ASSERT_FALSE(bytes.empty());
  const KerningResult r = ReadKerning(bytes, {}, {}, kAll);
  EXPECT_FALSE(r.complete);
  EXPECT_LT(Amount(r, A, V), 0);  // the lookups read before the reader stopped still count
}

TEST(FontKerning, ScriptsAndLanguagesThatShareOneRecordAreChargedEveryVisit) {
  // 10000 script records that all name one script table, whose 10000 language-system records
  // all name one language system: 100 million visits of a system read once. Skipping the ones
  // already seen without charging them held the atlas for seconds; charged, the walk stops.
  constexpr int kScripts = 10000, kLanguages = 10000;
  Table scripts;
  scripts.U16(kScripts);
  const int scriptAt = 2 + 6 * kScripts;
  for (int s = 0; s < kScripts; ++s) scripts.Tag("latn").U16(scriptAt);
  const int langSysAt = 4 + 6 * kLanguages;
  scripts.U16(langSysAt).U16(kLanguages);  // the script: its default and its languages
  for (int l = 0; l < kLanguages; ++l) scripts.Tag("ENG ").U16(langSysAt);
  scripts.U16(0).U16(0xFFFF).U16(1).U16(0);  // the language system: feature 0
  const std::vector<std::uint8_t> featureBytes = Flatten(*OneFeature("kern", 1));
  const std::vector<std::uint8_t> lookupBytes = Flatten(*[] {
    auto list = New();
    list->U16(1).Link(Lookup(2, {PairList(A, {{V, -40}})}));
    return list;
  }());
  // The script list goes last: it is larger than a 16-bit offset could skip.
  auto gposOver = [&](const std::vector<std::uint8_t>& scriptBytes) {
    const std::size_t listAt = 10 + featureBytes.size();
    const std::size_t scriptsAt = listAt + lookupBytes.size();
    Table header;
    header.U16(1).U16(0).U16(static_cast<int>(scriptsAt)).U16(10).U16(static_cast<int>(listAt));
    std::vector<std::uint8_t> bytes = header.bytes;
    for (const std::vector<std::uint8_t>* part : {&featureBytes, &lookupBytes, &scriptBytes})
      bytes.insert(bytes.end(), part->begin(), part->end());
    return bytes;
  };
  const KerningResult r = ReadKerning(gposOver(scripts.bytes), {}, {}, kAll);
  EXPECT_FALSE(r.complete);

  // The same language system named a few times is read once and costs little.
  Table few;
  few.U16(3);
  for (int s = 0; s < 3; ++s) few.Tag("latn").U16(2 + 6 * 3);
  few.U16(4 + 6 * 3).U16(3);
  for (int l = 0; l < 3; ++l) few.Tag("ENG ").U16(4 + 6 * 3);
  few.U16(0).U16(0xFFFF).U16(1).U16(0);
  const KerningResult fine = ReadKerning(gposOver(few.bytes), {}, {}, kAll);
  EXPECT_TRUE(fine.complete);
  EXPECT_EQ(Amount(fine, A, V), -40);
}

TEST(FontKerning, ManyKernFeaturesNamingOneLongLookupListAreCutShort) {
  // 10000 "kern" features that all name one feature table listing lookup 0 10000 times, and a
  // language system that uses every feature: 100 million lookup entries, all the same.
  constexpr int kFeatures = 10000, kEntries = 10000;
  Table features;
  features.U16(kFeatures);
  for (int f = 0; f < kFeatures; ++f) features.Tag("kern").U16(2 + 6 * kFeatures);
  features.U16(0).U16(kEntries);
  for (int k = 0; k < kEntries; ++k) features.U16(0);
  auto langSys = New();
  langSys->U16(0).U16(0xFFFF).U16(kFeatures);
  for (int f = 0; f < kFeatures; ++f) langSys->U16(f);
  auto script = New();
  script->Link(langSys).U16(0);
  auto scripts = New();
  scripts->U16(1).Tag("DFLT").Link(script);
  const std::vector<std::uint8_t> scriptBytes = Flatten(*scripts);
  auto lookupList = New();
  lookupList->U16(1).Link(Lookup(2, {PairList(A, {{V, -40}})}));
  const std::vector<std::uint8_t> lookupBytes = Flatten(*lookupList);
  const std::size_t scriptsAt = 10, listAt = scriptsAt + scriptBytes.size();
  const std::size_t featuresAt = listAt + lookupBytes.size();
  ASSERT_LT(featuresAt, 65536u);
  Table header;
  header.U16(1).U16(0).U16(static_cast<int>(scriptsAt)).U16(static_cast<int>(featuresAt)).U16(static_cast<int>(listAt));
  std::vector<std::uint8_t> bytes = header.bytes;
  const std::vector<std::uint8_t>& featureBytes = features.bytes;
  for (const std::vector<std::uint8_t>* part : {&scriptBytes, &lookupBytes, &featureBytes})
    bytes.insert(bytes.end(), part->begin(), part->end());
  const KerningResult r = ReadKerning(bytes, {}, {}, kAll);
  EXPECT_FALSE(r.complete);
}

TEST(FontKerning, CharactersSharingKernedGlyphsAreNotMultipliedWithoutEnd) {
  // 3000 characters drawn with glyph A and 3000 with glyph V: nine million character pairs
  // from one glyph pair. The first ones are given, and the kerning says it is incomplete.
  KerningResult kerning;
  kerning.pairs.push_back({A, V, -50});
  std::multimap<std::uint32_t, char32_t> codesOf;
  for (char32_t c = 0; c < 3000; ++c) {
    codesOf.emplace(A, 0x4E00 + c);
    codesOf.emplace(V, 0x8000 + c);
  }
  bool complete = true;
  const std::vector<CharacterKerning> pairs = KerningByCharacter(kerning, codesOf, [](int units) { return units; }, &complete);
  EXPECT_EQ(pairs.size(), kMaxCharacterKernings);
  EXPECT_FALSE(complete);
  EXPECT_TRUE(std::is_sorted(pairs.begin(), pairs.end(), [](const CharacterKerning& a, const CharacterKerning& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  }));
  // A few characters per glyph are all given.
  codesOf.clear();
  codesOf.emplace(A, U'A');
  codesOf.emplace(A, U'\u0391');  // Greek capital alpha, drawn with the same glyph
  codesOf.emplace(V, U'V');
  complete = true;
  EXPECT_EQ(KerningByCharacter(kerning, codesOf, [](int units) { return units; }, &complete).size(), 2u);
  EXPECT_TRUE(complete);
}

}  // namespace
}  // namespace runefold::atlas
