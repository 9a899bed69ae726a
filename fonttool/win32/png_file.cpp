/*
 * Builds a complete PNG file in memory from one alpha value per pixel. Each pixel becomes white
 * with that alpha, the rows are zlib-compressed, and Chunk wraps the header, the data and the end
 * marker with their lengths and CRCs.
 */
#include "png_file.h"

#include <zlib.h>

namespace runefold::win {
namespace {

// Writes big-endian, as PNG requires: 256 becomes 00 00 01 00.
void PutU32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts only the data, while the CRC covers the four type bytes and the data.
void Chunk(std::string& out, const char* type, const std::string& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutU32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

// alpha must hold width × height values, row by row; an empty string comes back if compression
// fails.
std::string RgbaPng(int width, int height, const std::vector<std::uint8_t>& alpha) {
  std::string raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + 4 * static_cast<std::size_t>(width)));
  // Example: width 2, height 1 gives raw bytes 00, FF FF FF a0, FF FF FF a1, nine bytes in all.
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      raw.append(3, '\xFF');
      raw.push_back(static_cast<char>(alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]));
    }
  }
  // compressBound gives the largest possible compressed size; packedSize is then shrunk to the
  // real one.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 6) != Z_OK)
    return {};
  packed.resize(packedSize);
  std::string header;
  PutU32(header, static_cast<std::uint32_t>(width));
  PutU32(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace runefold::win
