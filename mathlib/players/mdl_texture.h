// Studio-model textures (8-bit palette indices with a 256-colour RGB palette) converted to the
// power-of-two blue-green-red images the engine uploads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zarn {

struct MdlImage {
  int32_t width = 0;   // powers of two, at most 256
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // width x height texels of blue, green, red
};

// The smallest power of two not below `side`, but never above 256.
int32_t MdlOutputSide(int32_t side);

// Resamples a w x h texture: each output texel averages the four source texels at a quarter and
// three quarters of its span in both directions. `indices` holds w x h bytes, `palette` 768.
MdlImage ConvertMdlTexture(std::span<const uint8_t> indices, std::span<const uint8_t> palette,
                           int32_t w, int32_t h);

}  // namespace zarn
