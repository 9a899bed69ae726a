#pragma once
// PNG files of atlas pages: 8-bit RGBA, white colour channels, the page's values in alpha (as
// the Linux program writes its pages), compressed with zlib.
#include <cstdint>
#include <string>
#include <vector>

namespace runefold::win {

std::string RgbaPng(int width, int height, const std::vector<std::uint8_t>& alpha);

}  // namespace runefold::win
