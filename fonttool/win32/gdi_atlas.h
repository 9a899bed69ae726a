#pragma once
// "Runefold atlas" on Windows: the characters of a font packed onto PNG pages with a BMFont text
// descriptor, from GDI's glyph outlines (unhinted), drawn by the program's own scanline
// rasteriser (4 x 4 samples a pixel) or as a signed distance field, packed and described by the
// same code as on Linux. The Linux program's further options (JSON, kerning, hinting, several
// outputs) are not offered here.
#include <string>
#include <vector>

namespace runefold::win {

int RunAtlasMode(const std::vector<std::string>& arguments, std::string& out, std::string& err);

}  // namespace runefold::win
