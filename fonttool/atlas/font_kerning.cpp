#include "font_kerning.h"

#include "sfnt_reader.h"

#include <algorithm>
#include <bit>

namespace runefold::atlas {
namespace {

constexpr std::uint32_t Tag(const char (&t)[5]) {
  return (static_cast<std::uint32_t>(t[0]) << 24) | (static_cast<std::uint32_t>(t[1]) << 16) |
         (static_cast<std::uint32_t>(t[2]) << 8) | static_cast<std::uint32_t>(t[3]);
}

constexpr std::uint16_t kIgnoreBaseGlyphs = 0x0002;
constexpr std::uint16_t kIgnoreLigatures = 0x0004;
constexpr std::uint16_t kXPlacement = 0x0001;
constexpr std::uint16_t kYPlacement = 0x0002;
constexpr int kClassBase = 1;
constexpr int kClassLigature = 2;
constexpr int kClassMark = 3;

std::size_t ValueRecordSize(std::uint16_t format) {
  return 2 * static_cast<std::size_t>(std::popcount(static_cast<unsigned>(format & 0xFF)));
}

// XAdvance of a value record, 0 when the format has none.
int XAdvance(const SfntReader& data, std::size_t at, std::uint16_t format) {
  if (!(format & 0x0004)) return 0;
  std::size_t skip = 0;
  if (format & kXPlacement) skip += 2;
  if (format & kYPlacement) skip += 2;
  return data.I16(at + skip);
}

// The glyphs of interest, their positions by glyph id, and what GDEF says about each.
struct GlyphSet {
  std::vector<std::uint16_t> glyphs;
  std::vector<int> position;  // by glyph id, -1 for glyphs not of interest
  std::vector<int> gdefClass;  // by position

  GlyphSet(std::span<const std::uint16_t> wanted, const SfntReader& gdef) {
    glyphs.assign(wanted.begin(), wanted.end());
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    position.assign(65536, -1);
    for (std::size_t i = 0; i < glyphs.size(); ++i) position[glyphs[i]] = static_cast<int>(i);
    const SfntReader classDef = gdef.U16(4) ? gdef.At(gdef.U16(4)) : SfntReader();
    gdefClass.resize(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) gdefClass[i] = GlyphClass(classDef, glyphs[i]);
  }
  bool Skipped(std::size_t i, std::uint16_t lookupFlag) const {
    const int c = gdefClass[i];
    return c == kClassMark || (c == kClassBase && (lookupFlag & kIgnoreBaseGlyphs)) ||
           (c == kClassLigature && (lookupFlag & kIgnoreLigatures));
  }
};

// Work left before the reader gives up on a table that asks for too much.
struct Budget {
  long long left;
  bool Spend(long long steps) {
    left -= steps;
    return left >= 0;
  }
};

// Structures of one table already met, by their offset in it: one bit per byte, so a check is
// as cheap as the step it is charged as. Clear() forgets only what was marked.
class SeenOffsets {
 public:
  explicit SeenOffsets(const SfntReader& table)
      : base_(static_cast<const std::uint8_t*>(table.Data())), seen_(table.size(), false) {}
  // True the first time a (non-empty) structure of the table is met.
  bool FirstTime(const SfntReader& structure) {
    if (structure.size() == 0) return false;
    const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(structure.Data()) - base_);
    if (seen_[at]) return false;
    seen_[at] = true;
    marked_.push_back(at);
    return true;
  }
  void Clear() {
    for (std::size_t at : marked_) seen_[at] = false;
    marked_.clear();
  }

 private:
  const std::uint8_t* base_;
  std::vector<bool> seen_;
  std::vector<std::size_t> marked_;
};

struct PairEntry {
  std::uint32_t left;  // positions in the glyph set
  std::uint32_t right;
  int amount;
};

// Lookup indices of the "kern" feature over every script and language system, ascending.
std::vector<std::uint16_t> KernLookups(const SfntReader& gpos, Budget& budget) {
  const SfntReader scripts = gpos.At(gpos.U16(4));
  const SfntReader features = gpos.At(gpos.U16(6));
  const std::size_t featureCount = features.U16(0);
  std::vector<bool> kernFeature(featureCount, false);
  for (std::size_t f = 0; f < featureCount; ++f) kernFeature[f] = features.U32(2 + f * 6) == Tag("kern");

  std::vector<bool> used(featureCount, false);
  // Language systems already read, by their offset in the table. Every visit is charged before
  // this check: a table whose records all name one script and one language system would
  // otherwise be walked scripts x languages times for free.
  SeenOffsets seen(gpos);
  auto useLangSys = [&](const SfntReader& langSys) {
    if (!budget.Spend(1) || !seen.FirstTime(langSys)) return;
    if (!budget.Spend(langSys.U16(4) + 1)) return;
    const std::uint16_t required = langSys.U16(2);
    if (required < featureCount) used[required] = true;
    const std::size_t n = langSys.U16(4);
    for (std::size_t k = 0; k < n && langSys.Has(6 + k * 2, 2); ++k) {
      const std::uint16_t index = langSys.U16(6 + k * 2);
      if (index < featureCount) used[index] = true;
    }
  };
  const std::size_t scriptCount = scripts.U16(0);
  for (std::size_t s = 0; s < scriptCount && scripts.Has(2 + s * 6, 6) && budget.Spend(1); ++s) {
    const SfntReader script = scripts.At(scripts.U16(2 + s * 6 + 4));
    if (script.U16(0)) useLangSys(script.At(script.U16(0)));
    const std::size_t langCount = script.U16(2);
    for (std::size_t l = 0; l < langCount && script.Has(4 + l * 6, 6) && budget.left >= 0; ++l)
      useLangSys(script.At(script.U16(4 + l * 6 + 4)));
  }

  // Every "kern" feature's lookup list is charged as it is read, and the lookups are marked
  // rather than listed: thousands of features naming one long list would otherwise pile up
  // billions of entries.
  std::vector<bool> named(65536, false);
  for (std::size_t f = 0; f < featureCount; ++f) {
    if (!kernFeature[f] || !used[f]) continue;
    const SfntReader feature = features.At(features.U16(2 + f * 6 + 4));
    const std::size_t n = feature.U16(2);
    if (!budget.Spend(static_cast<long long>(n) + 1)) break;
    for (std::size_t k = 0; k < n && feature.Has(4 + k * 2, 2); ++k) named[feature.U16(4 + k * 2)] = true;
  }
  std::vector<std::uint16_t> lookups;
  for (std::size_t index = 0; index < named.size(); ++index)
    if (named[index]) lookups.push_back(static_cast<std::uint16_t>(index));
  return lookups;
}

// Applies one pair-adjustment lookup to every pair of the glyph set.
void ApplyPairLookup(const SfntReader& lookup, const GlyphSet& set, SeenOffsets& seen, Budget& budget,
                     std::vector<PairEntry>& out) {
  const std::uint16_t type = lookup.U16(0);
  const std::uint16_t flag = lookup.U16(2);
  const std::size_t subtableCount = lookup.U16(4);
  // Walking the subtable list is work too: a hostile font can name one long lookup under
  // every lookup index of the feature.
  if (!budget.Spend(static_cast<long long>(subtableCount) + 1)) return;
  std::vector<SfntReader> subtables;
  seen.Clear();
  for (std::size_t s = 0; s < subtableCount && lookup.Has(6 + s * 2, 2); ++s) {
    SfntReader sub = lookup.At(lookup.U16(6 + s * 2));
    if (type == 9) {  // extension: the real subtable lies behind a 32-bit offset
      if (sub.U16(0) != 1 || sub.U16(2) != 2) continue;
      sub = sub.At(sub.U32(4));
    } else if (type != 2) {
      continue;
    }
    // The same subtable twice decides nothing new.
    if (seen.FirstTime(sub)) subtables.push_back(sub);
  }
  if (subtables.empty()) return;

  const std::size_t n = set.glyphs.size();
  std::vector<std::uint32_t> decided(n, 0);  // stamp of the first glyph that decided each pair
  std::uint32_t stamp = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (set.Skipped(i, flag)) continue;
    if (!budget.Spend(static_cast<long long>(subtables.size()))) return;
    ++stamp;
    const std::uint16_t first = set.glyphs[i];
    for (const SfntReader& sub : subtables) {
      const std::uint16_t format = sub.U16(0);
      const int covered = CoverageIndex(sub.At(sub.U16(2)), first);
      if (covered < 0) continue;
      const std::uint16_t format1 = sub.U16(4);
      const std::uint16_t format2 = sub.U16(6);
      const std::size_t size1 = ValueRecordSize(format1);
      const std::size_t size2 = ValueRecordSize(format2);
      if (format == 1) {
        if (static_cast<std::size_t>(covered) >= sub.U16(8)) continue;
        const SfntReader pairSet = sub.At(sub.U16(10 + static_cast<std::size_t>(covered) * 2));
        const std::size_t count = pairSet.U16(0);
        const std::size_t record = 2 + size1 + size2;
        if (!pairSet.Has(2, count * record) || !budget.Spend(static_cast<long long>(count))) continue;
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t at = 2 + k * record;
          const int j = set.position[pairSet.U16(at)];
          if (j < 0 || decided[static_cast<std::size_t>(j)] == stamp) continue;
          if (set.Skipped(static_cast<std::size_t>(j), flag)) continue;
          decided[static_cast<std::size_t>(j)] = stamp;
          if (const int amount = XAdvance(pairSet, at + 2, format1))
            out.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), amount});
        }
      } else if (format == 2) {
        const SfntReader classDef1 = sub.At(sub.U16(8));
        const SfntReader classDef2 = sub.At(sub.U16(10));
        const std::size_t class1Count = sub.U16(12);
        const std::size_t class2Count = sub.U16(14);
        const std::size_t record = size1 + size2;
        if (!sub.Has(16, class1Count * class2Count * record)) continue;
        const auto class1 = static_cast<std::size_t>(GlyphClass(classDef1, first));
        if (class1 >= class1Count || !budget.Spend(static_cast<long long>(n))) continue;
        for (std::size_t j = 0; j < n; ++j) {
          if (decided[j] == stamp || set.Skipped(j, flag)) continue;
          const auto class2 = static_cast<std::size_t>(GlyphClass(classDef2, set.glyphs[j]));
          if (class2 >= class2Count) continue;
          decided[j] = stamp;
          const std::size_t at = 16 + (class1 * class2Count + class2) * record;
          if (const int amount = XAdvance(sub, at, format1))
            out.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), amount});
        }
      }
    }
  }
}

bool ReadGposKerning(const SfntReader& gpos, const GlyphSet& set, Budget& budget, std::vector<PairEntry>& out) {
  if (gpos.U16(0) != 1) return false;
  const std::vector<std::uint16_t> lookups = KernLookups(gpos, budget);
  if (lookups.empty()) return false;
  const SfntReader lookupList = gpos.At(gpos.U16(8));
  const std::size_t lookupCount = lookupList.U16(0);
  SeenOffsets seen(gpos);
  for (std::uint16_t index : lookups) {
    if (index >= lookupCount) continue;
    ApplyPairLookup(lookupList.At(lookupList.U16(2 + static_cast<std::size_t>(index) * 2)), set, seen, budget, out);
  }
  return true;
}

// One format-0 subtable body: nPairs, three search fields, then (left, right, value) records.
void ReadKernPairs(const SfntReader& body, const GlyphSet& set, bool override, Budget& budget,
                   std::vector<PairEntry>& out) {
  const std::size_t count = body.U16(0);
  if (!body.Has(8, count * 6)) return;
  if (!budget.Spend(static_cast<long long>(count + (override ? out.size() : 0)))) return;
  if (override) {
    // The pairs this subtable names are replaced, not added to.
    std::vector<std::uint64_t> named;
    for (std::size_t k = 0; k < count; ++k) {
      const int i = set.position[body.U16(8 + k * 6)];
      const int j = set.position[body.U16(8 + k * 6 + 2)];
      if (i >= 0 && j >= 0) named.push_back((static_cast<std::uint64_t>(i) << 32) | static_cast<std::uint32_t>(j));
    }
    std::sort(named.begin(), named.end());
    std::erase_if(out, [&](const PairEntry& e) {
      return std::binary_search(named.begin(), named.end(), (static_cast<std::uint64_t>(e.left) << 32) | e.right);
    });
  }
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t at = 8 + k * 6;
    const int i = set.position[body.U16(at)];
    const int j = set.position[body.U16(at + 2)];
    if (i < 0 || j < 0) continue;
    if (set.gdefClass[static_cast<std::size_t>(i)] == kClassMark || set.gdefClass[static_cast<std::size_t>(j)] == kClassMark)
      continue;
    if (const int amount = body.I16(at + 4))
      out.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), amount});
  }
}

void ReadKernTable(const SfntReader& kern, const GlyphSet& set, Budget& budget, std::vector<PairEntry>& out) {
  if (kern.U16(0) == 0) {  // Microsoft: version, count; subtables of version, length, coverage
    const std::size_t tables = kern.U16(2);
    std::size_t at = 4;
    for (std::size_t t = 0; t < tables && kern.Has(at, 6); ++t) {
      const std::size_t length = kern.U16(at + 2);
      const std::uint16_t coverage = kern.U16(at + 4);
      const bool horizontal = coverage & 1, minimum = coverage & 2, cross = coverage & 4;
      if ((coverage >> 8) == 0 && horizontal && !minimum && !cross)
        ReadKernPairs(kern.At(at + 6), set, coverage & 8, budget, out);
      if (length < 6) break;  // a length that does not move on ends the walk
      at += length;
    }
  } else if (kern.U32(0) == 0x00010000) {  // Apple: 32-bit version and count; 32-bit lengths
    const std::size_t tables = kern.U32(4);
    std::size_t at = 8;
    for (std::size_t t = 0; t < tables && kern.Has(at, 8); ++t) {
      const std::size_t length = kern.U32(at);
      const std::uint16_t coverage = kern.U16(at + 4);
      const bool vertical = coverage & 0x8000, cross = coverage & 0x4000, variation = coverage & 0x2000;
      if ((coverage & 0xFF) == 0 && !vertical && !cross && !variation)
        ReadKernPairs(kern.At(at + 8), set, false, budget, out);
      if (length < 8) break;
      at += length;
    }
  }
}

}  // namespace

KerningResult ReadKerning(std::span<const std::uint8_t> gpos, std::span<const std::uint8_t> gdef,
                          std::span<const std::uint8_t> kern, std::span<const std::uint16_t> glyphs) {
  KerningResult result;
  const GlyphSet set(glyphs, SfntReader(gdef));
  std::vector<PairEntry> entries;
  const auto n = static_cast<long long>(set.glyphs.size());
  Budget budget{kKerningWorkLimit + kKerningWorkPerPair * n * n};
  if (ReadGposKerning(SfntReader(gpos), set, budget, entries)) {
    result.source = KerningSource::Gpos;
  } else if (!kern.empty()) {
    ReadKernTable(SfntReader(kern), set, budget, entries);
    result.source = KerningSource::KernTable;
  }
  result.complete = budget.left >= 0;
  // Lookups and subtables add up per pair; positions follow glyph order, so sorting by them
  // sorts by glyph id.
  std::sort(entries.begin(), entries.end(), [](const PairEntry& a, const PairEntry& b) {
    return a.left != b.left ? a.left < b.left : a.right < b.right;
  });
  for (std::size_t k = 0; k < entries.size();) {
    long long sum = 0;
    std::size_t end = k;
    while (end < entries.size() && entries[end].left == entries[k].left && entries[end].right == entries[k].right)
      sum += entries[end++].amount;
    if (sum != 0)
      result.pairs.push_back({set.glyphs[entries[k].left], set.glyphs[entries[k].right],
                              static_cast<int>(std::clamp(sum, -1000000LL, 1000000LL))});
    k = end;
  }
  return result;
}

std::vector<CharacterKerning> KerningByCharacter(const KerningResult& kerning,
                                                 const std::multimap<std::uint32_t, char32_t>& codesOf,
                                                 const std::function<int(int)>& toPixels, bool* complete) {
  std::vector<CharacterKerning> out;
  bool full = false;
  for (std::size_t p = 0; p < kerning.pairs.size() && !full; ++p) {
    const GlyphKerning& k = kerning.pairs[p];
    const int amount = toPixels(k.amount);
    if (amount == 0) continue;
    const auto [firstBegin, firstEnd] = codesOf.equal_range(k.left);
    const auto [secondBegin, secondEnd] = codesOf.equal_range(k.right);
    for (auto a = firstBegin; a != firstEnd && !full; ++a) {
      for (auto b = secondBegin; b != secondEnd && !full; ++b) {
        full = out.size() == kMaxCharacterKernings;
        if (!full) out.push_back({a->second, b->second, amount});
      }
    }
  }
  if (full && complete) *complete = false;
  std::sort(out.begin(), out.end(), [](const CharacterKerning& a, const CharacterKerning& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  return out;
}

}  // namespace runefold::atlas
