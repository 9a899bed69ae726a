#pragma once
// A packed font atlas: the glyphs of chosen characters rendered from a font file at a pixel size
// and packed onto pages, with the metrics and kerning a text renderer needs.
//
// Placement, as the bitmap-font descriptor states it: a glyph's rectangle holds its image with
// the padding around it; xoffset and yoffset lead from the pen position on the top of the line
// (base pixels above the baseline) to the rectangle's top-left corner; xadvance moves the pen.
// Glyph images start at whole pixels around the outline, drawn with the pen on a whole pixel, so
// a renderer that keeps its pen on whole pixels reproduces them exactly. Advances, line height,
// base and kerning are the font's design values scaled to the size and rounded to the nearest
// pixel (halves away from zero); pairs that round to 0 are left out. Characters that map to the
// same glyph share one rectangle. A distance field widens every glyph by range / 2 (rounded up)
// on each side, so the field fades out inside the rectangle; that margin counts as padding.
#include "atlas_packer.h"
#include "font_kerning.h"
#include "glyph_raster.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace runefold::atlas {

struct AtlasSettings {
  std::string fontPath;
  int faceIndex = 0;
  std::vector<char32_t> chars;
  int pixelSize = 32;                  // the em size in pixels
  std::array<int, 4> padding{};        // up, right, down, left
  int spacingX = 1;                    // empty pixels between neighbouring rectangles
  int spacingY = 1;
  int pageWidth = 1024;
  int pageHeight = 1024;
  bool powerOfTwo = false;             // see atlas_packer.h
  Antialias antialias = Antialias::Grey;
  int supersample = 1;                 // 2..8: supersampled instead of exact-area coverage
  bool lightHinting = false;
  bool distanceField = false;
  double distanceRange = 8.0;          // pixels from field value 0 to 255
  bool kerning = true;
  int threads = 0;                     // distance-field workers; 0 = one per processor
};

inline constexpr int kMinPixelSize = 4;
inline constexpr int kMaxPixelSize = 1024;
inline constexpr int kMaxPageSide = 8192;

struct AtlasChar {
  char32_t code = 0;
  unsigned glyph = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int xoffset = 0, yoffset = 0, xadvance = 0;
  int page = 0;
};

using AtlasKerning = CharacterKerning;

struct AtlasPage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> values;  // coverage or distance, top row first
};

struct FontAtlas {
  bool ok = false;
  std::string error;
  std::string family;
  std::string style;
  bool bold = false;
  bool italic = false;
  int pixelSize = 0;
  int lineHeight = 0;
  int base = 0;
  std::array<int, 4> padding{};  // as written to the descriptor: with the distance-field margin
  std::vector<AtlasPage> pages;
  std::vector<AtlasChar> chars;  // by code point
  std::vector<AtlasKerning> kernings;  // by first, then second code point
  KerningSource kerningSource = KerningSource::None;
  bool kerningComplete = true;  // see KerningResult::complete
  std::vector<char32_t> missing;  // asked for, but the font has no glyph
  long long glyphArea = 0;  // pixels of all distinct glyph rectangles
  double efficiency = 0.0;  // glyphArea / area of all pages
};

FontAtlas BuildFontAtlas(const AtlasSettings& settings);

// Scales font units to pixels at `pixelSize` and rounds halves away from zero.
int ScaledUnits(long long units, int pixelSize, int unitsPerEm);

}  // namespace runefold::atlas
