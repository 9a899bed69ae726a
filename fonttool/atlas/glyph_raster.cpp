/*
 * Turns a FreeType outline into an 8-bit coverage image sized to its whole-pixel box. OutlineBox
 * rounds the control box outward to pixels and rejects empty or oversized boxes. RasteriseOutline
 * moves the box's lower-left corner to the origin, can scale the outline by a supersampling
 * factor, and renders it into a mono or grey FreeType bitmap. It then turns that bitmap into one
 * byte per pixel, top row first. The caller's outline stays moved and scaled afterwards.
 */
#include "glyph_raster.h"

#include FT_OUTLINE_H

#include <algorithm>

namespace runefold::atlas {

PixelBox OutlineBox(const FT_Outline& outline) {
  if (outline.n_points <= 0) return {};
  FT_BBox cbox;
  FT_Outline_Get_CBox(&outline, &cbox);
  // Example: xMin -10 and xMax 130 in 26.6 units give left -1 and right (130+63)>>6 = 3, so the
  // width is 4.
  const long left = cbox.xMin >> 6;  // arithmetic shifts: floor for negative values too
  const long bottom = cbox.yMin >> 6;
  const long right = (cbox.xMax + 63) >> 6;
  const long top = (cbox.yMax + 63) >> 6;
  // A rejected box has width 0, which RasteriseOutline treats as an empty image.
  if (right - left <= 0 || top - bottom <= 0 || right - left > kMaxGlyphSide || top - bottom > kMaxGlyphSide)
    return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(top - bottom)};
}

CoverageImage RasteriseOutline(FT_Library library, FT_Outline& outline, Antialias antialias, int supersample) {
  CoverageImage image;
  image.box = OutlineBox(outline);
  const PixelBox& box = image.box;
  if (box.width == 0) return image;
  int factor = antialias == Antialias::None ? 1 : std::clamp(supersample, 1, 8);
  // The supersampled bitmap stays under 2^26 samples (8 MiB of bits).
  while (factor > 1 && static_cast<long long>(box.width) * box.height * factor * factor > (1LL << 26)) --factor;
  const bool mono = antialias == Antialias::None || factor > 1;

  // The box's lower-left corner goes to the bitmap's origin, then everything grows by the factor.
  FT_Outline_Translate(&outline, -static_cast<FT_Pos>(box.left) * 64, -static_cast<FT_Pos>(box.top - box.height) * 64);
  if (factor > 1) {
    // FT_Fixed is 16.16, so factor << 16 scales by exactly `factor`.
    const FT_Matrix scale{static_cast<FT_Fixed>(factor) << 16, 0, 0, static_cast<FT_Fixed>(factor) << 16};
    FT_Outline_Transform(&outline, &scale);
  }
  const int w = box.width * factor;
  const int h = box.height * factor;
  // Mono rows hold one bit per sample padded to 32-bit words: w = 40 gives 8 bytes. Grey rows pad
  // to 4 bytes.
  const int pitch = mono ? (w + 31) / 32 * 4 : (w + 3) / 4 * 4;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h), 0);
  FT_Bitmap target{};
  target.rows = static_cast<unsigned>(h);
  target.width = static_cast<unsigned>(w);
  target.pitch = pitch;
  target.buffer = buffer.data();
  target.pixel_mode = mono ? FT_PIXEL_MODE_MONO : FT_PIXEL_MODE_GRAY;
  target.num_grays = mono ? 2 : 256;
  // Sized before rendering, so a failed render still returns an all-zero image of the box's size.
  image.pixels.assign(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height), 0);
  if (FT_Outline_Get_Bitmap(library, &outline, &target) != 0) return image;

  // The leftmost sample is the highest bit of its byte.
  auto bit = [&](int x, int y) {
    return (buffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
  };
  for (int y = 0; y < box.height; ++y) {
    std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(box.width)];
    for (int x = 0; x < box.width; ++x) {
      if (!mono) {
        row[x] = buffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x)];
      } else if (factor == 1) {
        row[x] = bit(x, y) ? 255 : 0;
      } else {
        int count = 0;
        for (int sy = 0; sy < factor; ++sy)
          for (int sx = 0; sx < factor; ++sx) count += bit(x * factor + sx, y * factor + sy);
        // Rounds to nearest. Example: 7 of 16 samples at factor 4 give (1785 + 8) / 16 = 112.
        row[x] = static_cast<std::uint8_t>((count * 255 + factor * factor / 2) / (factor * factor));
      }
    }
  }
  return image;
}

}  // namespace runefold::atlas
