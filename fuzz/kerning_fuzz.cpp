// Hostile GPOS, GDEF and kern tables: the kerning reader must never read outside them and must
// finish. Input: two little-endian 32-bit lengths (GPOS, GDEF), then the GPOS, GDEF and kern bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "font_kerning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > (1u << 20)) return 0;
  std::uint32_t lengths[2];
  std::memcpy(lengths, data, sizeof lengths);
  size_t at = 8;
  auto take = [&](size_t n) {
    n = std::min(n, size - at);
    std::vector<std::uint8_t> bytes(data + at, data + at + n);  // exact size: reads past the end are caught
    at += n;
    return bytes;
  };
  const std::vector<std::uint8_t> gpos = take(lengths[0]);
  const std::vector<std::uint8_t> gdef = take(lengths[1]);
  const std::vector<std::uint8_t> kern = take(size);
  // Glyphs as a small font's atlas asks for them, plus the extremes.
  std::vector<std::uint16_t> glyphs;
  for (std::uint16_t g = 0; g < 300; ++g) glyphs.push_back(g);
  glyphs.push_back(0xFFFF);
  const runefold::atlas::KerningResult result = runefold::atlas::ReadKerning(gpos, gdef, kern, glyphs);
  for (const auto& pair : result.pairs)
    if (pair.amount == 0) __builtin_trap();  // zero pairs are never reported
  return 0;
}
