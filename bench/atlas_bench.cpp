// The atlas mode against its targets: ~450 glyphs at 32 px packed and rendered into a 1024 atlas
// in under 100 ms, their distance fields in under 500 ms. Beside it, stb_truetype packing and
// rendering the same characters (its own rectangle packer), and its per-glyph distance fields.
// Counters: glyphs, pages, packing efficiency (glyph rectangle area / page area).
#include "char_set.h"
#include "font_atlas.h"
#include "font_locator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#ifdef ZARN_HAVE_STB
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#endif

namespace {

using namespace runefold::atlas;

const std::string& FontPath() {
  static const std::string path = [] {
    const auto file = FindFontFile("DejaVu Sans", false, false);
    return file ? file->path : std::string();
  }();
  return path;
}

std::vector<char32_t> Characters() {
  std::vector<char32_t> codes;
  AddRanges("ascii,latin1,cyrillic", codes, nullptr);
  return codes;
}

AtlasSettings Settings() {
  AtlasSettings s;
  s.fontPath = FontPath();
  s.chars = Characters();
  s.pixelSize = 32;
  s.pageWidth = s.pageHeight = 1024;
  return s;
}

void Report(benchmark::State& state, const FontAtlas& atlas) {
  state.counters["glyphs"] = static_cast<double>(atlas.chars.size());
  state.counters["pages"] = static_cast<double>(atlas.pages.size());
  state.counters["efficiency_%"] = atlas.efficiency * 100.0;
  // The same over the part of the page the packer used (up to its lowest rectangle).
  int used = 0;
  for (const AtlasChar& c : atlas.chars) used = std::max(used, c.y + c.height);
  if (atlas.pages.size() == 1 && used > 0)
    state.counters["used_efficiency_%"] = 100.0 * static_cast<double>(atlas.glyphArea) / (atlas.pages[0].width * used);
}

// Packing and rendering; `kerning` adds reading the font's kerning pairs, `pot` shrinks the page
// to the smallest power of two that holds everything.
void BM_AtlasPackRender(benchmark::State& state) {
  if (FontPath().empty()) return state.SkipWithError("DejaVu Sans is not installed");
  AtlasSettings s = Settings();
  s.kerning = state.range(0) != 0;
  s.powerOfTwo = state.range(1) != 0;
  FontAtlas atlas;
  for (auto _ : state) {
    atlas = BuildFontAtlas(s);
    benchmark::DoNotOptimize(atlas.pages.data());
  }
  if (!atlas.ok) return state.SkipWithError(atlas.error.c_str());
  Report(state, atlas);
  state.counters["kerning_pairs"] = static_cast<double>(atlas.kernings.size());
}
BENCHMARK(BM_AtlasPackRender)->ArgNames({"kerning", "pot"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_AtlasSupersampled(benchmark::State& state) {
  if (FontPath().empty()) return state.SkipWithError("DejaVu Sans is not installed");
  AtlasSettings s = Settings();
  s.supersample = static_cast<int>(state.range(0));
  FontAtlas atlas;
  for (auto _ : state) atlas = BuildFontAtlas(s);
  Report(state, atlas);
}
BENCHMARK(BM_AtlasSupersampled)->ArgName("factor")->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_AtlasDistanceField(benchmark::State& state) {
  if (FontPath().empty()) return state.SkipWithError("DejaVu Sans is not installed");
  AtlasSettings s = Settings();
  s.distanceField = true;
  s.distanceRange = 8.0;
  s.threads = static_cast<int>(state.range(0));
  FontAtlas atlas;
  for (auto _ : state) atlas = BuildFontAtlas(s);
  Report(state, atlas);
}
BENCHMARK(BM_AtlasDistanceField)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ZARN_HAVE_STB
std::vector<unsigned char> FontBytes() {
  std::ifstream in(FontPath(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// stb_truetype's own packer and rasteriser: the same characters at the same em size, one pixel
// apart, into one 1024 x 1024 bitmap (what its packing API does in one call).
void BM_StbPackRender(benchmark::State& state) {
  if (FontPath().empty()) return state.SkipWithError("DejaVu Sans is not installed");
  std::vector<unsigned char> font = FontBytes();
  std::vector<int> codes;
  for (char32_t c : Characters()) codes.push_back(static_cast<int>(c));
  std::vector<stbtt_packedchar> packed(codes.size());
  std::vector<unsigned char> pixels(1024 * 1024);
  stbtt_pack_range range{};
  range.font_size = STBTT_POINT_SIZE(32.0f);
  range.array_of_unicode_codepoints = codes.data();
  range.num_chars = static_cast<int>(codes.size());
  range.chardata_for_range = packed.data();
  int ok = 0;
  for (auto _ : state) {
    std::fill(pixels.begin(), pixels.end(), 0);
    stbtt_pack_context context;
    stbtt_PackBegin(&context, pixels.data(), 1024, 1024, 0, 1, nullptr);
    ok = stbtt_PackFontRanges(&context, font.data(), 0, &range, 1);
    stbtt_PackEnd(&context);
    benchmark::DoNotOptimize(pixels.data());
  }
  if (!ok) return state.SkipWithError("stb_truetype could not pack everything");
  long long area = 0;
  int used = 0;
  for (const stbtt_packedchar& p : packed) {
    area += static_cast<long long>(p.x1 - p.x0) * (p.y1 - p.y0);
    used = std::max(used, static_cast<int>(p.y1));
  }
  state.counters["glyphs"] = static_cast<double>(codes.size());
  state.counters["efficiency_%"] = 100.0 * static_cast<double>(area) / (1024.0 * 1024.0);
  if (used > 0) state.counters["used_efficiency_%"] = 100.0 * static_cast<double>(area) / (1024.0 * used);
}
BENCHMARK(BM_StbPackRender)->Unit(benchmark::kMillisecond);

// stb_truetype's distance fields of the same glyphs, 4 pixels of margin and the same 8-pixel range
// (no packing; one thread).
void BM_StbDistanceField(benchmark::State& state) {
  if (FontPath().empty()) return state.SkipWithError("DejaVu Sans is not installed");
  std::vector<unsigned char> font = FontBytes();
  stbtt_fontinfo info;
  stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0));
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, 32.0f);
  const std::vector<char32_t> codes = Characters();
  for (auto _ : state) {
    for (char32_t c : codes) {
      int w = 0, h = 0, x = 0, y = 0;
      unsigned char* field = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(c), 4, 128, 128.0f / 4.0f, &w, &h, &x, &y);
      benchmark::DoNotOptimize(field);
      stbtt_FreeSDF(field, nullptr);
    }
  }
  state.counters["glyphs"] = static_cast<double>(codes.size());
}
BENCHMARK(BM_StbDistanceField)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
