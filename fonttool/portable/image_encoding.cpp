#include "image_encoding.h"

#include <algorithm>
#include <vector>

namespace runefold {
namespace {

using Byte = unsigned char;

void PutU16(Byte* at, std::uint32_t v) {
  at[0] = static_cast<Byte>(v & 0xFF);
  at[1] = static_cast<Byte>((v >> 8) & 0xFF);
}

void PutU32(Byte* at, std::uint32_t v) {
  PutU16(at, v & 0xFFFF);
  PutU16(at + 2, v >> 16);
}

std::vector<Byte> TgaHeader(int width, int height, int bitsPerPixel) {
  std::vector<Byte> h(18, 0);
  h[2] = bitsPerPixel == 8 ? 3 : 2;
  PutU16(&h[12], static_cast<std::uint32_t>(width));
  PutU16(&h[14], static_cast<std::uint32_t>(height));
  h[16] = static_cast<Byte>(bitsPerPixel);
  h[17] = bitsPerPixel == 32 ? 0x28 : 0x20;
  return h;
}

std::vector<Byte> BitmapHeader(int width, int height) {
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  const std::uint32_t imageBytes = ((w * 3 + 3) & ~3u) * h;
  std::vector<Byte> header(54, 0);
  header[0] = 'B';
  header[1] = 'M';
  PutU32(&header[2], 54 + imageBytes);
  PutU32(&header[10], 54);
  PutU32(&header[14], 40);
  PutU32(&header[18], w);
  PutU32(&header[22], h);  // positive: bottom row first
  PutU16(&header[26], 1);
  PutU16(&header[28], 24);
  PutU32(&header[34], imageBytes);
  PutU32(&header[38], 3780);  // 96 dots per inch
  PutU32(&header[42], 3780);
  return header;
}

// Which row comes first, in which direction a row runs, and whether rows are padded to whole
// 32-bit words (bitmaps; sheet widths are multiples of 64, so never in fact).
struct RowOrder {
  bool bottomFirst = false;
  bool rightToLeft = false;
  bool wordAligned = false;
};

template <int BytesPerPixel, typename Encode>
bool WriteRows(const PixelRows& image, RowOrder order, const std::vector<Byte>& header, const ByteSink& sink,
               Encode encode) {
  const int w = std::max(image.width, 0);
  const int h = std::max(image.height, 0);
  const std::size_t pixelBytes = static_cast<std::size_t>(w) * BytesPerPixel;
  const std::size_t rowBytes = order.wordAligned ? (pixelBytes + 3) & ~std::size_t{3} : pixelBytes;
  const std::size_t rowsPerBlock = std::max<std::size_t>(1, (std::size_t{1} << 20) / std::max<std::size_t>(rowBytes, 1));
  std::vector<Byte> block;
  block.reserve(header.size() + rowsPerBlock * rowBytes);
  block.insert(block.end(), header.begin(), header.end());
  auto flush = [&] {
    const bool ok = sink(block.data(), block.size());
    block.clear();
    return ok;
  };
  if (h == 0) return flush();
  for (int r = 0; r < h; ++r) {
    const std::uint32_t* pixels = image.Row(order.bottomFirst ? h - 1 - r : r);
    const std::size_t at = block.size();
    block.resize(at + rowBytes, 0);
    Byte* out = block.data() + at;
    for (int j = 0; j < w; ++j, out += BytesPerPixel) {
      const std::uint32_t p = pixels[order.rightToLeft ? w - 1 - j : j];
      encode(out, p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
    }
    if ((block.size() >= rowsPerBlock * rowBytes || r == h - 1) && !flush()) return false;
  }
  return true;
}

void Blue(Byte* out, std::uint32_t b, std::uint32_t, std::uint32_t) { out[0] = static_cast<Byte>(b); }

void BlueGreenRed(Byte* out, std::uint32_t b, std::uint32_t g, std::uint32_t r) {
  out[0] = static_cast<Byte>(b);
  out[1] = static_cast<Byte>(g);
  out[2] = static_cast<Byte>(r);
}

// White everywhere; the alpha channel holds the red component, 1 where it is 0 (never fully
// transparent).
void WhiteWithAlpha(Byte* out, std::uint32_t, std::uint32_t, std::uint32_t r) {
  out[0] = 255;
  out[1] = 255;
  out[2] = 255;
  out[3] = r == 0 ? Byte{1} : static_cast<Byte>(r);
}

}  // namespace

bool EncodeSheetImage(ImageFormat format, const PixelRows& image, int origin, const ByteSink& sink) {
  const bool turned = origin == kOriginBottomRight;
  const RowOrder byOrigin{turned, turned, false};
  switch (format) {
    case ImageFormat::Bmp:
      return WriteRows<3>(image, RowOrder{true, false, true}, BitmapHeader(image.width, image.height), sink, BlueGreenRed);
    case ImageFormat::Tga8:
      return WriteRows<1>(image, byOrigin, TgaHeader(image.width, image.height, 8), sink, Blue);
    case ImageFormat::Tga24:
      return WriteRows<3>(image, byOrigin, TgaHeader(image.width, image.height, 24), sink, BlueGreenRed);
    case ImageFormat::Tga32:
      return WriteRows<4>(image, byOrigin, TgaHeader(image.width, image.height, 32), sink, WhiteWithAlpha);
    case ImageFormat::Raw:
      return WriteRows<1>(image, byOrigin, {}, sink, Blue);
  }
  return false;
}

const char* ImageWriterRoutine(ImageFormat format) {
  switch (format) {
    case ImageFormat::Raw:
      return " in SaveRawImage()";
    case ImageFormat::Tga24:
      return " in Save24BitColorTGA()";
    case ImageFormat::Tga32:
      return " in SaveAlphaChannelTGA()";
    default:
      return "";  // the 8-bit writer and the bitmap name no routine
  }
}

}  // namespace runefold
