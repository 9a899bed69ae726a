// The TGA decoder: every pixel format and origin, run-length packets, and damaged input.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ZarnMathLIB.h"

namespace {

// A TGA file built byte by byte.
struct Tga {
  std::vector<uint8_t> bytes;

  Tga(uint8_t type, int width, int height, int depth, uint8_t descriptor, uint8_t idLength = 0,
      uint8_t mapType = 0, uint16_t mapLength = 0, uint8_t mapBits = 0) {
    bytes = {idLength, mapType, type,
             0, 0, static_cast<uint8_t>(mapLength), static_cast<uint8_t>(mapLength >> 8), mapBits,
             0, 0, 0, 0,
             static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
             static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8),
             static_cast<uint8_t>(depth), descriptor};
    bytes.insert(bytes.end(), idLength, 'I');
    bytes.insert(bytes.end(), static_cast<size_t>(mapLength) * ((mapBits + 7) / 8), 'M');
  }
  Tga& Add(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
};

// The caller's block: the header followed by room for the pixels.
struct Image {
  std::vector<uint32_t> block;
  explicit Image(int pixels) : block(8 + static_cast<size_t>(pixels), 0xDEADBEEFu) {
    header()->capacity = pixels * 4;
  }
  ZARN_IMAGE* header() { return reinterpret_cast<ZARN_IMAGE*>(block.data()); }
  uint32_t at(int i) { return ZARN_IMAGE_PIXELS(header())[i]; }
};

int32_t Load(Image& img, const std::vector<uint8_t>& file) {
  // An exact-size heap copy, so that a read past the end shows under the address sanitizer.
  std::vector<uint8_t> exact(file);
  return LoadTGA(img.header(), exact.data(), static_cast<int32_t>(exact.size()));
}

TEST(Tga, Raw24BottomUpIsWrittenTopDown) {
  // Bottom row first in the file (origin bit clear): blue, green, then red, white.
  Tga t(2, 2, 2, 24, 0);
  t.Add({255, 0, 0, 0, 255, 0}).Add({0, 0, 255, 255, 255, 255});
  Image img(4);
  ASSERT_EQ(Load(img, t.bytes), ZARN_TGA_OK);
  EXPECT_EQ(img.header()->width, 2);
  EXPECT_EQ(img.header()->height, 2);
  EXPECT_EQ(img.header()->sourceBits, 24);
  EXPECT_EQ(img.header()->pitch, 8);
  EXPECT_EQ(img.header()->required, 16);
  EXPECT_EQ(img.header()->compressed, 0);
  EXPECT_EQ(img.at(0), 0xFFFF0000u);  // top-left red
  EXPECT_EQ(img.at(1), 0xFFFFFFFFu);
  EXPECT_EQ(img.at(2), 0xFF0000FFu);  // bottom-left blue
  EXPECT_EQ(img.at(3), 0xFF00FF00u);
}

TEST(Tga, Raw32TopDownRightToLeftKeepsAlpha) {
  Tga t(2, 2, 1, 32, 0x20 | 0x10 | 8);
  t.Add({1, 2, 3, 4, 5, 6, 7, 8});
  Image img(2);
  ASSERT_EQ(Load(img, t.bytes), ZARN_TGA_OK);
  EXPECT_EQ(img.header()->alphaBits, 8);
  EXPECT_EQ(img.at(0), 0x08070605u);  // mirrored: the file's second pixel is on the left
  EXPECT_EQ(img.at(1), 0x04030201u);
}

TEST(Tga, GreyAndSixteenBitPixels) {
  Tga grey(3, 2, 1, 8, 0x20);
  grey.Add({0x00, 0x80});
  Image g(2);
  ASSERT_EQ(Load(g, grey.bytes), ZARN_TGA_OK);
  EXPECT_EQ(g.at(0), 0xFF000000u);
  EXPECT_EQ(g.at(1), 0xFF808080u);

  // 0x7C00 is pure red with the attribute bit clear; 0x83FF sets it with green and blue full.
  Tga alpha(2, 2, 1, 16, 0x20 | 1);
  alpha.Add({0x00, 0x7C, 0xFF, 0x83});
  Image a(2);
  ASSERT_EQ(Load(a, alpha.bytes), ZARN_TGA_OK);
  EXPECT_EQ(a.at(0), 0x00FF0000u);
  EXPECT_EQ(a.at(1), 0xFF00FFFFu);

  Tga opaque(2, 2, 1, 16, 0x20);  // no attribute bits declared: the top bit is ignored
  opaque.Add({0x00, 0x7C, 0x10, 0x00});
  Image o(2);
  ASSERT_EQ(Load(o, opaque.bytes), ZARN_TGA_OK);
  EXPECT_EQ(o.at(0), 0xFFFF0000u);
  EXPECT_EQ(o.at(1), 0xFF000084u);  // 5-bit 16 expands to 0x84
}

TEST(Tga, RunLengthPacketsMayCrossRows) {
  // 3x2 grey, top-down: a run of 4 (crossing into the second row), then 2 raw pixels.
  Tga t(11, 3, 2, 8, 0x20);
  t.Add({0x83, 0x10, 0x01, 0x20, 0x30});
  Image img(6);
  ASSERT_EQ(Load(img, t.bytes), ZARN_TGA_OK);
  EXPECT_EQ(img.header()->compressed, 1);
  const uint32_t want[6] = {0xFF101010u, 0xFF101010u, 0xFF101010u,
                            0xFF101010u, 0xFF202020u, 0xFF303030u};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(img.at(i), want[i]) << i;

  Tga rgb(10, 2, 1, 24, 0x20);
  rgb.Add({0x81, 1, 2, 3});
  Image c(2);
  ASSERT_EQ(Load(c, rgb.bytes), ZARN_TGA_OK);
  EXPECT_EQ(c.at(1), 0xFF030201u);
}

TEST(Tga, IdentificationAndColourMapAreSkipped) {
  Tga t(2, 1, 1, 24, 0, 5, 1, 3, 24);
  t.Add({9, 8, 7});
  Image img(1);
  ASSERT_EQ(Load(img, t.bytes), ZARN_TGA_OK);
  EXPECT_EQ(img.at(0), 0xFF070809u);
}

TEST(Tga, DimensionsFirstThenPixels) {
  Tga t(2, 3, 2, 24, 0);
  t.bytes.insert(t.bytes.end(), 18, 0x40);
  Image img(6);
  img.header()->capacity = 0;
  EXPECT_EQ(Load(img, t.bytes), ZARN_TGA_E_BUFFERTOOSMALL);
  EXPECT_EQ(img.header()->width, 3);
  EXPECT_EQ(img.header()->height, 2);
  EXPECT_EQ(img.header()->required, 24);
  EXPECT_EQ(img.at(0), 0xDEADBEEFu);  // not a pixel written
  img.header()->capacity = 23;
  EXPECT_EQ(Load(img, t.bytes), ZARN_TGA_E_BUFFERTOOSMALL);
  img.header()->capacity = 24;
  EXPECT_EQ(Load(img, t.bytes), ZARN_TGA_OK);
  EXPECT_EQ(img.at(5), 0xFF404040u);
}

TEST(Tga, DamagedAndUnsupportedImages) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int32_t want;
  };
  auto raw = [](uint8_t type, int w, int h, int depth) { return Tga(type, w, h, depth, 0).bytes; };
  std::vector<uint8_t> shortRaw = raw(2, 2, 2, 24);
  shortRaw.insert(shortRaw.end(), 11, 0);  // one byte short of four pixels
  std::vector<uint8_t> overrun = Tga(11, 2, 1, 8, 0).Add({0x82, 7}).bytes;  // run of 3 in 2
  std::vector<uint8_t> rleShort = Tga(10, 2, 1, 24, 0).Add({0x01, 1, 2, 3, 4}).bytes;
  std::vector<uint8_t> idPastEnd = Tga(2, 1, 1, 24, 0).bytes;
  idPastEnd[0] = 200;
  const Case cases[] = {
      {"empty", {}, ZARN_TGA_E_INVALIDDATA},
      {"header cut", std::vector<uint8_t>(17, 0), ZARN_TGA_E_INVALIDDATA},
      {"zero width", raw(2, 0, 4, 24), ZARN_TGA_E_INVALIDDATA},
      {"zero height", raw(3, 4, 0, 8), ZARN_TGA_E_INVALIDDATA},
      {"no such type", raw(7, 1, 1, 24), ZARN_TGA_E_INVALIDDATA},
      {"raw data short", shortRaw, ZARN_TGA_E_INVALIDDATA},
      {"run overruns the image", overrun, ZARN_TGA_E_INVALIDDATA},
      {"raw packet short", rleShort, ZARN_TGA_E_INVALIDDATA},
      {"id field past the end", idPastEnd, ZARN_TGA_E_INVALIDDATA},
      {"colour-mapped", raw(1, 1, 1, 8), ZARN_TGA_E_UNSUPPORTED},
      {"16-bit grey", raw(3, 1, 1, 16), ZARN_TGA_E_UNSUPPORTED},
      {"12-bit colour", raw(2, 1, 1, 12), ZARN_TGA_E_UNSUPPORTED},
      {"too large", raw(2, 65535, 65535, 32), ZARN_TGA_E_TOOLARGE},
  };
  for (const Case& c : cases) {
    Image img(4);
    EXPECT_EQ(Load(img, c.file), c.want) << c.what;
  }
}

TEST(Tga, EveryTruncationIsReportedNotOverread) {
  Tga t(10, 4, 3, 32, 0x28);
  t.Add({0x85, 1, 2, 3, 4, 0x02, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x82, 0, 0, 0, 0});
  Image img(12);
  ASSERT_EQ(Load(img, t.bytes), ZARN_TGA_OK);
  for (size_t n = 0; n < t.bytes.size(); ++n) {
    std::vector<uint8_t> cut(t.bytes.begin(), t.bytes.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_EQ(Load(img, cut), ZARN_TGA_E_INVALIDDATA) << n;
  }
}

TEST(Tga, BadArguments) {
  Image img(1);
  const uint8_t b[1] = {0};
  EXPECT_EQ(LoadTGA(nullptr, b, 1), ZARN_TGA_E_INVALIDARG);
  EXPECT_EQ(LoadTGA(img.header(), nullptr, 5), ZARN_TGA_E_INVALIDARG);
  EXPECT_EQ(LoadTGA(img.header(), b, -1), ZARN_TGA_E_INVALIDARG);
  img.header()->capacity = -4;
  EXPECT_EQ(LoadTGA(img.header(), b, 1), ZARN_TGA_E_INVALIDARG);
}

// Real images from the Debian test models: each decodes, or is reported as a kind the decoder
// does not read; never a damaged-image answer for a file other programs open.
TEST(Tga, RealFiles) {
  const std::filesystem::path dir = "/usr/share/assimp/models";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "assimp-testmodels not installed";
  int decoded = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    std::string ext = entry.path().extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (!entry.is_regular_file() || ext != ".tga") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    Image probe(0);
    const int32_t first = Load(probe, file);
    if (first == ZARN_TGA_E_UNSUPPORTED) continue;
    ASSERT_EQ(first, ZARN_TGA_E_BUFFERTOOSMALL) << entry.path();
    const ZARN_IMAGE h = *probe.header();
    EXPECT_GT(h.width, 0);
    EXPECT_GT(h.height, 0);
    EXPECT_EQ(h.required, h.width * h.height * 4);
    Image img(h.width * h.height);
    ASSERT_EQ(Load(img, file), ZARN_TGA_OK) << entry.path();
    ++decoded;
  }
  EXPECT_GT(decoded, 0);
}

}  // namespace
