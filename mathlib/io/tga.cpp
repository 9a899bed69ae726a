/*
 * Decodes a TGA held in memory into 32-bit ARGB. DecodeTga reads the 18-byte header and accepts
 * only true-colour and grey types. It fills the caller's header fields, then checks that the pixel
 * data is long enough: run-length data is walked once without writing. Only then, and only when
 * the caller's capacity covers the required size, does a PixelWriter place each pixel at its
 * oriented position. LoadTGA takes the pixel memory to be the bytes right after the ZARN_IMAGE
 * record.
 */
#include "io/tga.h"

#include <cstring>

#include "core/export.h"

namespace zarn {

namespace {
constexpr size_t kHeaderSize = 18;

enum ImageType : uint8_t {
  kColourMapped = 1,
  kTrueColour = 2,
  kGrey = 3,
  kRleColourMapped = 9,
  kRleTrueColour = 10,
  kRleGrey = 11,
};

// Little-endian, as every multi-byte header field and 16-bit pixel is stored.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Widens 5 bits to 8 by repeating the top bits below: 31 gives 248|7 = 255, 16 gives 128|4 = 132,
// 0 stays 0.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }

struct Format {
  int depth;      // bits per pixel in the file
  int bytes;      // bytes per pixel in the file
  bool alpha16;   // a 16-bit pixel's top bit is alpha
};

// One file pixel to ARGB.
uint32_t ToArgb(const uint8_t* p, const Format& f) {
  // File bytes are B, G, R(, A), so 24- and 32-bit pixels swap into ARGB; 15- and 16-bit pixels
  // are 5-5-5 with an optional alpha bit.
  switch (f.depth) {
    case 8:
      return 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[0]} << 8) | p[0];
    case 15:
    case 16: {
      const uint32_t v = U16(p);
      const uint32_t a = f.alpha16 ? ((v & 0x8000u) ? 0xFFu : 0u) : 0xFFu;
      return (a << 24) | (Expand5((v >> 10) & 31u) << 16) | (Expand5((v >> 5) & 31u) << 8) |
             Expand5(v & 31u);
    }
    case 24:
      return 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    default:
      return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }
}

// Puts pixels in file order at their place in the top-down, left-to-right output.
class PixelWriter {
 public:
  PixelWriter(uint8_t* out, int width, int height, bool topDown, bool rightToLeft)
      : out_(out), width_(width), height_(height), topDown_(topDown), rightToLeft_(rightToLeft) {}

  void Put(uint32_t argb) {
    // Rows are stored bottom-up unless the descriptor says otherwise: with height 4, file row 0
    // lands on output row 3.
    const int64_t row = topDown_ ? row_ : height_ - 1 - row_;
    const int64_t col = rightToLeft_ ? width_ - 1 - col_ : col_;
    // The 64-bit index keeps 65535 x 65535 x 4 from overflowing.
    std::memcpy(out_ + (row * width_ + col) * 4, &argb, 4);
    if (++col_ == width_) {
      col_ = 0;
      ++row_;
    }
  }

 private:
  uint8_t* out_;
  int64_t width_, height_;
  bool topDown_, rightToLeft_;
  int64_t row_ = 0, col_ = 0;
};

// Walks the run-length packets covering total pixels. Returns false when the data ends early or
// a packet runs past the last pixel; writes only when writer is given.
bool WalkRle(std::span<const uint8_t> data, int64_t total, const Format& f, PixelWriter* writer) {
  size_t pos = 0;
  int64_t done = 0;
  const size_t size = data.size();
  while (done < total) {
    if (pos >= size) return false;
    const uint8_t packet = data[pos++];
    const int64_t n = (packet & 0x7F) + 1;
    // A run longer than the pixels left is rejected, so Put never writes past width x height.
    if (n > total - done) return false;
    const size_t bytes = static_cast<size_t>(f.bytes);
    if (packet & 0x80) {
      // pos never exceeds size here, so the subtraction cannot wrap.
      if (size - pos < bytes) return false;
      if (writer) {
        const uint32_t argb = ToArgb(&data[pos], f);
        for (int64_t i = 0; i < n; ++i) writer->Put(argb);
      }
      pos += bytes;
    } else {
      const size_t need = bytes * static_cast<size_t>(n);
      if (size - pos < need) return false;
      if (writer) {
        for (int64_t i = 0; i < n; ++i) writer->Put(ToArgb(&data[pos + i * bytes], f));
      }
      pos += need;
    }
    done += n;
  }
  return true;
}
}  // namespace

int32_t DecodeTga(std::span<const uint8_t> file, ZARN_IMAGE& header, uint8_t* pixels) {
  if (header.capacity < 0) return ZARN_TGA_E_INVALIDARG;
  if (file.size() < kHeaderSize) return ZARN_TGA_E_INVALIDDATA;
  const uint8_t* h = file.data();
  const size_t idLength = h[0];
  const uint8_t mapType = h[1];
  const uint8_t type = h[2];
  const size_t mapLength = U16(h + 5);
  // Entry size in whole bytes, rounded up: 15 bits give 2, 24 give 3.
  const size_t mapEntryBytes = (static_cast<size_t>(h[7]) + 7) / 8;
  const int width = U16(h + 12);
  const int height = U16(h + 14);
  const int depth = h[16];
  const uint8_t descriptor = h[17];

  switch (type) {
    case kTrueColour:
    case kRleTrueColour:
      if (depth != 15 && depth != 16 && depth != 24 && depth != 32) return ZARN_TGA_E_UNSUPPORTED;
      break;
    case kGrey:
    case kRleGrey:
      if (depth != 8) return ZARN_TGA_E_UNSUPPORTED;
      break;
    case kColourMapped:
    case kRleColourMapped:
      return ZARN_TGA_E_UNSUPPORTED;
    default:
      return ZARN_TGA_E_INVALIDDATA;  // not an image type that exists
  }
  if (mapType > 1) return ZARN_TGA_E_UNSUPPORTED;
  if (width == 0 || height == 0) return ZARN_TGA_E_INVALIDDATA;

  // The low four descriptor bits give the alpha bits per pixel.
  const int alphaBits = descriptor & 0x0F;
  const bool rle = type == kRleTrueColour || type == kRleGrey;
  const int64_t pitch = int64_t{width} * 4;
  const int64_t required = pitch * height;
  header.width = width;
  header.height = height;
  header.sourceBits = depth;
  header.alphaBits = alphaBits;
  header.compressed = rle ? 1 : 0;
  header.pitch = static_cast<int32_t>(pitch);
  // The largest image, 65535 x 65535 x 4 bytes, is about 17 GB. The other header fields are
  // already filled when this error is returned.
  if (required > INT32_MAX) {
    header.required = 0;
    return ZARN_TGA_E_TOOLARGE;
  }
  header.required = static_cast<int32_t>(required);

  // The pixel data follows the identification field and a colour map that true-colour images
  // may carry but do not use.
  const size_t skip = kHeaderSize + idLength + (mapType == 1 ? mapLength * mapEntryBytes : 0);
  if (skip > file.size()) return ZARN_TGA_E_INVALIDDATA;
  const std::span<const uint8_t> data = file.subspan(skip);
  // Only a 16-bit pixel with at least one declared alpha bit uses its top bit as alpha.
  const Format format{depth, (depth + 7) / 8, depth == 16 && alphaBits >= 1};
  const int64_t total = int64_t{width} * height;

  if (rle) {
    // The dry walk proves the whole run-length stream is valid before any pixel is written.
    if (!WalkRle(data, total, format, nullptr)) return ZARN_TGA_E_INVALIDDATA;
  } else if (static_cast<uint64_t>(total) * static_cast<uint64_t>(format.bytes) > data.size()) {
    return ZARN_TGA_E_INVALIDDATA;
  }
  // A caller can pass capacity 0 to learn width, height and required, then call again with enough
  // room.
  if (header.capacity < header.required || pixels == nullptr) return ZARN_TGA_E_BUFFERTOOSMALL;

  // Descriptor bit 0x20 marks top-down rows, bit 0x10 right-to-left columns.
  PixelWriter writer(pixels, width, height, (descriptor & 0x20) != 0, (descriptor & 0x10) != 0);
  if (rle) {
    // The result is not checked because the same data already passed the dry walk.
    WalkRle(data, total, format, &writer);
  } else {
    for (int64_t i = 0; i < total; ++i) writer.Put(ToArgb(&data[static_cast<size_t>(i) * format.bytes], format));
  }
  return ZARN_TGA_OK;
}

}  // namespace zarn

ZARN_EXPORT int32_t ZARN_CALL LoadTGA(ZARN_IMAGE* image, const void* bytes, int32_t count) {
  if (image == nullptr || count < 0 || (bytes == nullptr && count > 0)) {
    return ZARN_TGA_E_INVALIDARG;
  }
  const std::span<const uint8_t> file(static_cast<const uint8_t*>(bytes),
                                      static_cast<size_t>(count));
  // The pixels follow the header in the caller's block.
  uint8_t* pixels = reinterpret_cast<uint8_t*>(image) + sizeof(ZARN_IMAGE);
  return zarn::DecodeTga(file, *image, pixels);
}
