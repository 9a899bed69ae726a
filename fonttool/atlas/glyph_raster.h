#pragma once
// Glyph coverage images from outlines, with FreeType's rasteriser and nothing of the system's
// font smoothing: hard edges (a pixel is set when the outline covers its centre), exact-area grey
// coverage, or supersampling (hard edges at N times the resolution, averaged over N x N blocks).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace runefold::atlas {

enum class Antialias { None, Grey };

// Whole pixels around an outline's control box: x from left to left + width, y (up) from
// top - height to top, relative to the pen position on the baseline.
struct PixelBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Largest side of a glyph image; larger outlines (only a damaged font has them at sizes that
// fit a page) give an empty image.
inline constexpr int kMaxGlyphSide = 8192;

PixelBox OutlineBox(const FT_Outline& outline);

struct CoverageImage {
  PixelBox box;
  std::vector<std::uint8_t> pixels;  // box.width x box.height, top row first, 0..255
};

// Renders `outline` (which is moved and scaled in place) into its PixelBox. `supersample` 1
// renders directly; 2..8 renders hard edges at that factor and averages.
CoverageImage RasteriseOutline(FT_Library library, FT_Outline& outline, Antialias antialias, int supersample);

}  // namespace runefold::atlas
