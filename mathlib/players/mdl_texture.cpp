/*
 * Resamples an 8-bit palette texture into a power-of-two blue-green-red image, averaging four
 * source texels for each output texel.
 */
#include "players/mdl_texture.h"

namespace zarn {

// For example, 100 gives 128, 300 gives 256, and 0 or a negative side gives 1.
int32_t MdlOutputSide(int32_t side) {
  int32_t out = 1;
  while (out < side && out < 256) out *= 2;
  return out;
}

MdlImage ConvertMdlTexture(std::span<const uint8_t> indices, std::span<const uint8_t> palette,
                           int32_t w, int32_t h) {
  MdlImage image;
  // Bad sizes or short inputs give an empty image of width 0.
  if (w <= 0 || h <= 0 || indices.size() < uint64_t(w) * uint64_t(h) || palette.size() < 768)
    return image;
  const int32_t W = MdlOutputSide(w), H = MdlOutputSide(h);
  // floor(w / W * (i + 1/4)) and floor(w / W * (i + 3/4)), in exact integer arithmetic.
  const size_t nw = static_cast<size_t>(W), nh = static_cast<size_t>(H);
  std::vector<int64_t> col1(nw), col2(nw), row1(nh), row2(nh);
  for (int32_t i = 0; i < W; ++i) {
    // For w = 100 and W = 128, i = 127 gives 50900 / 512 = 99 and 51100 / 512 = 99; because 4i + 3
    // < 4W, every column stays below w.
    col1[size_t(i)] = int64_t(w) * (4 * i + 1) / (4 * int64_t(W));
    col2[size_t(i)] = int64_t(w) * (4 * i + 3) / (4 * int64_t(W));
  }
  for (int32_t j = 0; j < H; ++j) {
    // Rows are premultiplied by w, so row plus column is the index into the source.
    row1[size_t(j)] = int64_t(h) * (4 * j + 1) / (4 * int64_t(H)) * w;
    row2[size_t(j)] = int64_t(h) * (4 * j + 3) / (4 * int64_t(H)) * w;
  }
  image.width = W;
  image.height = H;
  image.pixels.resize(size_t(W) * size_t(H) * 3);
  uint8_t* out = image.pixels.data();
  for (int32_t j = 0; j < H; ++j) {
    for (int32_t i = 0; i < W; ++i, out += 3) {
      const uint8_t* p[4] = {&palette[size_t(indices[size_t(row1[size_t(j)] + col1[size_t(i)])]) * 3],
                             &palette[size_t(indices[size_t(row1[size_t(j)] + col2[size_t(i)])]) * 3],
                             &palette[size_t(indices[size_t(row2[size_t(j)] + col1[size_t(i)])]) * 3],
                             &palette[size_t(indices[size_t(row2[size_t(j)] + col2[size_t(i)])]) * 3]};
      for (int c = 0; c < 3; ++c) {
        const int sum = p[0][c] + p[1][c] + p[2][c] + p[3][c];
        // Shifting by 2 takes the floor of the four-texel average.
        out[2 - c] = static_cast<uint8_t>(sum >> 2);  // stored blue, green, red
      }
    }
  }
  return image;
}

}  // namespace zarn
