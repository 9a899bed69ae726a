/*
 * Turns settings into a packed atlas in fixed stages. It checks sizes, opens the face and maps
 * characters to distinct glyphs. It loads each outline in turn, computes distance fields in
 * parallel, packs the padded images, copies them onto pages, and writes per-character metrics and
 * kerning. GlyphWork carries one glyph through every stage, and charWork links each character to
 * its GlyphWork by index, so a glyph shared by several characters is drawn and packed once. A
 * failure returns early with error set and ok still false.
 */
#include "font_atlas.h"

#include "char_set.h"
#include "distance_field.h"
#include "font_face.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>

namespace runefold::atlas {
namespace {

// One distinct glyph: its image, where it goes and what characters use it.
struct GlyphWork {
  unsigned glyph = 0;
  char32_t firstCode = 0;  // the first character drawn with this glyph, for messages
  PixelBox box;           // the outline's whole-pixel box
  GlyphShape shape;       // distance fields only
  std::vector<std::uint8_t> image;  // imageWidth x imageHeight
  int imageWidth = 0;
  int imageHeight = 0;
  int imageLeft = 0;      // image's left and top relative to the pen on the baseline (y up)
  int imageTop = 0;
  int advance = 0;
  PackPlacement place;
};

// Runs work(i) once for each i below count on at most 16 threads, the caller included; threads 0
// or less means one per processor, with 1 if that is unknown. Indices come from a shared atomic
// counter, so work must allow different indices to run at once; every helper is joined before
// returning.
void ForEachParallel(std::size_t count, int threads, const auto& work) {
  unsigned n = threads > 0 ? static_cast<unsigned>(threads) : std::max(1u, std::thread::hardware_concurrency());
  n = static_cast<unsigned>(std::min<std::size_t>({n, 16, std::max<std::size_t>(count, 1)}));
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> helpers;
  for (unsigned k = 1; k < n; ++k) helpers.emplace_back(run);
  run();
  for (std::thread& t : helpers) t.join();
}

}  // namespace

int ScaledUnits(long long units, int pixelSize, int unitsPerEm) {
  if (unitsPerEm <= 0) return 0;
  // Rounds |units| · pixelSize / unitsPerEm half up, then restores the sign; e.g. units 3, size 1,
  // unitsPerEm 2 gives (6 + 2) / 4 = 2, and -3 gives -2.
  const long long magnitude = (2 * std::llabs(units) * pixelSize + unitsPerEm) / (2LL * unitsPerEm);
  return static_cast<int>(units < 0 ? -magnitude : magnitude);
}

FontAtlas BuildFontAtlas(const AtlasSettings& settings) {
  FontAtlas atlas;
  if (settings.pixelSize < kMinPixelSize || settings.pixelSize > kMaxPixelSize) {
    atlas.error = "the size must be " + std::to_string(kMinPixelSize) + " to " + std::to_string(kMaxPixelSize) + " pixels";
    return atlas;
  }
  if (settings.pageWidth < 1 || settings.pageHeight < 1 || settings.pageWidth > kMaxPageSide ||
      settings.pageHeight > kMaxPageSide) {
    atlas.error = "pages must be 1 to " + std::to_string(kMaxPageSide) + " pixels a side";
    return atlas;
  }
  std::unique_ptr<FontFace> face = FontFace::Open(settings.fontPath, settings.faceIndex, atlas.error);
  if (!face) return atlas;
  if (!face->SetPixelSize(settings.pixelSize)) {
    atlas.error = "the font cannot be drawn at " + std::to_string(settings.pixelSize) + " pixels";
    return atlas;
  }
  atlas.family = face->Family();
  atlas.style = face->Style();
  atlas.bold = face->Bold();
  atlas.italic = face->Italic();
  atlas.pixelSize = settings.pixelSize;
  const int unitsPerEm = face->UnitsPerEm();
  atlas.base = ScaledUnits(face->Ascender(), settings.pixelSize, unitsPerEm);
  atlas.lineHeight = ScaledUnits(face->LineSpacing(), settings.pixelSize, unitsPerEm);

  const bool field = settings.distanceField;
  const double range = std::clamp(settings.distanceRange, 0.5, 256.0);
  // Half the range rounded up, e.g. range 8 gives 4 and range 5 gives 3.
  const int margin = field ? static_cast<int>(std::ceil(range / 2.0)) : 0;
  // The images carry the field's margin; the rectangles add the asked padding around them.
  std::array<int, 4> pad = settings.padding;
  for (std::size_t k = 0; k < pad.size(); ++k) {
    pad[k] = std::clamp(pad[k], 0, 256);
    atlas.padding[k] = pad[k] + margin;
  }
  const int padUp = pad[0], padRight = pad[1], padDown = pad[2], padLeft = pad[3];

  // Characters to glyphs; each distinct glyph is drawn once.
  std::vector<char32_t> codes = settings.chars;
  Normalize(codes);
  std::vector<GlyphWork> work;
  std::map<unsigned, std::size_t> workOf;
  std::vector<std::pair<char32_t, std::size_t>> charWork;
  for (char32_t code : codes) {
    const unsigned glyph = face->GlyphIndex(code);
    // FT_Get_Char_Index returns 0 when the font maps no glyph to the code.
    if (glyph == 0) {
      atlas.missing.push_back(code);
      continue;
    }
    // try_emplace keeps the first index for a glyph, so later characters with the same glyph reuse
    // that GlyphWork, and firstCode stays the first of them.
    auto [it, added] = workOf.try_emplace(glyph, work.size());
    if (added) {
      work.emplace_back();
      work.back().glyph = glyph;
      work.back().firstCode = code;
    }
    charWork.emplace_back(code, it->second);
  }

  for (GlyphWork& g : work) {
    g.advance = ScaledUnits(face->AdvanceUnits(g.glyph), settings.pixelSize, unitsPerEm);
    // The outline lives in the face's single glyph slot and the next load overwrites it, so the
    // shape or coverage is taken here, one glyph at a time, before the parallel stage.
    FT_Outline* outline = face->LoadOutline(g.glyph, settings.lightHinting);
    if (!outline) continue;
    g.box = OutlineBox(*outline);
    // An empty box, as for a space, or an unloadable outline leaves imageWidth 0: the character
    // keeps its advance but gets no image or rectangle.
    if (g.box.width == 0) continue;
    // A single glyph too large for a page fails the whole atlas, since no packing could place it.
    if (g.box.width + 2 * margin + padLeft + padRight > settings.pageWidth ||
        g.box.height + 2 * margin + padUp + padDown > settings.pageHeight) {
      atlas.error = "the glyph of " + CharacterName(g.firstCode) + " does not fit a " + std::to_string(settings.pageWidth) +
                    " x " + std::to_string(settings.pageHeight) + " page at this size";
      return atlas;
    }
    // The image box is the outline box widened by margin on every side, with top measured up from
    // the baseline.
    g.imageLeft = g.box.left - margin;
    g.imageTop = g.box.top + margin;
    g.imageWidth = g.box.width + 2 * margin;
    g.imageHeight = g.box.height + 2 * margin;
    if (field) {
      g.shape = OutlineShape(*outline);
    } else {
      CoverageImage coverage = RasteriseOutline(face->Library(), *outline, settings.antialias, settings.supersample);
      g.image = std::move(coverage.pixels);
    }
  }
  if (field) {
    ForEachParallel(work.size(), settings.threads, [&](std::size_t i) {
      GlyphWork& g = work[i];
      if (g.imageWidth == 0) return;
      g.image = SignedDistanceField(g.shape, {g.imageLeft, g.imageTop, g.imageWidth, g.imageHeight}, range);
      // Each worker writes only work[i], and the shape is released once its field exists.
      g.shape = {};
    });
  }

  std::vector<PackSize> sizes(work.size());
  for (std::size_t i = 0; i < work.size(); ++i) {
    // Imageless glyphs stay value-initialised in sizes; glyphArea counts the padded rectangles but
    // not spacing.
    if (work[i].imageWidth == 0) continue;
    sizes[i] = {work[i].imageWidth + padLeft + padRight, work[i].imageHeight + padUp + padDown};
    atlas.glyphArea += static_cast<long long>(sizes[i].width) * sizes[i].height;
  }
  PackOptions pack;
  pack.pageWidth = settings.pageWidth;
  pack.pageHeight = settings.pageHeight;
  pack.spacingX = std::clamp(settings.spacingX, 0, 256);
  pack.spacingY = std::clamp(settings.spacingY, 0, 256);
  pack.powerOfTwo = settings.powerOfTwo;
  // Placements are read by the same index as sizes, so placements[i] belongs to work[i].
  PackResult packed = PackRects(sizes, pack);
  if (!packed.ok) {
    atlas.error = packed.error;
    return atlas;
  }

  atlas.pages.resize(static_cast<std::size_t>(packed.pageCount));
  for (AtlasPage& page : atlas.pages) {
    page.width = packed.pageWidth;
    page.height = packed.pageHeight;
    page.values.assign(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height), 0);
  }
  for (std::size_t i = 0; i < work.size(); ++i) {
    GlyphWork& g = work[i];
    g.place = packed.placements[i];
    if (g.imageWidth == 0) continue;
    AtlasPage& page = atlas.pages[static_cast<std::size_t>(g.place.page)];
    for (int y = 0; y < g.imageHeight; ++y) {
      const std::uint8_t* from = &g.image[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.imageWidth)];
      // Rows go to the rectangle's top-left plus the up and left padding, so the padding stays 0
      // from the page fill.
      std::uint8_t* to = &page.values[static_cast<std::size_t>(g.place.y + padUp + y) * static_cast<std::size_t>(page.width) +
                                      static_cast<std::size_t>(g.place.x + padLeft)];
      std::copy(from, from + g.imageWidth, to);
    }
  }
  atlas.efficiency = static_cast<double>(atlas.glyphArea) /
                     (static_cast<double>(packed.pageWidth) * packed.pageHeight * packed.pageCount);

  for (const auto& [code, index] : charWork) {
    const GlyphWork& g = work[index];
    AtlasChar c;
    c.code = code;
    c.glyph = g.glyph;
    c.xadvance = g.advance;
    c.page = g.place.page;
    // Characters without an image keep x, y, width and height at 0 but still get their advance and
    // page.
    if (g.imageWidth > 0) {
      c.x = g.place.x;
      c.y = g.place.y;
      c.width = g.imageWidth + padLeft + padRight;
      c.height = g.imageHeight + padUp + padDown;
      c.xoffset = g.imageLeft - padLeft;
      // Runs down from the line top (base pixels above the baseline) to the rectangle top: e.g.
      // base 25, imageTop 20 and padUp 1 give 4.
      c.yoffset = atlas.base - g.imageTop - padUp;
    }
    atlas.chars.push_back(c);
  }

  if (settings.kerning && !work.empty()) {
    std::vector<std::uint16_t> glyphs;
    for (const GlyphWork& g : work)
      if (g.glyph <= 0xFFFF) glyphs.push_back(static_cast<std::uint16_t>(g.glyph));
    const KerningResult kerning = ReadKerning(face->Table("GPOS"), face->Table("GDEF"), face->Table("kern"), glyphs);
    atlas.kerningSource = kerning.source;
    atlas.kerningComplete = kerning.complete;
    std::multimap<std::uint32_t, char32_t> codesOf;
    // The multimap holds every character that uses a glyph, so KerningByCharacter can reach all
    // characters behind each glyph.
    for (const AtlasChar& c : atlas.chars) codesOf.emplace(c.glyph, c.code);
    atlas.kernings = KerningByCharacter(
        kerning, codesOf, [&](int units) { return ScaledUnits(units, settings.pixelSize, unitsPerEm); },
        &atlas.kerningComplete);
  }
  atlas.ok = true;
  return atlas;
}

}  // namespace runefold::atlas
