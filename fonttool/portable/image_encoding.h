#pragma once
// The bytes of the sheet's image files, from a plain buffer of 32-bit pixels (blue in the lowest
// byte, then green, then red; the top byte is ignored), for whichever file layer writes them.
//
// TGA files have the 18-byte header and the pixel rows, nothing else; the descriptor always says
// "top row first" whichever origin was chosen (engines rely on that). Origin 0 (top left): top
// row first, each row left to right; origin 1 (bottom right): bottom row first, each row right
// to left, the image turned by 180 degrees. RAW is one byte (blue) per pixel without a header.
// The BMP is a standard uncompressed 24-bit Windows bitmap (BITMAPFILEHEADER +
// BITMAPINFOHEADER, bottom-up rows, 96 dots per inch) and ignores the origin.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace runefold {

enum class ImageFormat : int { Bmp = 0, Tga8 = 1, Tga24 = 2, Tga32 = 3, Raw = 4 };
enum TextureOrigin : int { kOriginTopLeft = 0, kOriginBottomRight = 1 };

struct PixelRows {
  int width = 0;
  int height = 0;
  const std::uint32_t* pixels = nullptr;  // row 0 is the top row
  std::ptrdiff_t stride = 0;              // pixels from one row to the next
  const std::uint32_t* Row(int r) const { return pixels + stride * r; }
};

// Receives the file's bytes in order, in blocks of about 1 MiB (whole rows; the header goes with
// the first block). Returns false to stop.
using ByteSink = std::function<bool(const unsigned char* data, std::size_t size)>;

// False when the sink stopped the encoding.
bool EncodeSheetImage(ImageFormat format, const PixelRows& image, int origin, const ByteSink& sink);

// The routine a writer's error message names (" in SaveRawImage()"), empty for the 8-bit TGA
// and the bitmap, which name none.
const char* ImageWriterRoutine(ImageFormat format);

}  // namespace runefold
