// The code Runefold shares with its Windows build, tested where the Qt adapters do not reach:
// settings text in the Windows code page, option values, the size search and a writer that stops.
#include "ansi_codepage.h"
#include "image_encoding.h"
#include "ini_text.h"
#include "sheet_layout.h"
#include "sheet_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runefold {
namespace {

TEST(PortableIniText, ReadsWindows1252AndFoldsLatin1Case) {
  // "Größe" in Windows-1252 is not valid UTF-8: the bytes are read as the code page.
  const IniText text = IniText::Parse("[Einstellungen]\r\nGR\xD6\xDF" "E=\x80 5\r\n");
  EXPECT_EQ(text.Value("einstellungen", "gr\xC3\xB6\xC3\x9F" "e"), std::optional<std::string>("\xE2\x82\xAC 5"));
  EXPECT_EQ(AnsiFromUtf8(text.Serialize()), "[Einstellungen]\r\nGR\xD6\xDF" "E=\x80 5\r\n");
  EXPECT_EQ(AnsiFromUtf8("\xE2\x98\x83"), "?");  // a snowman has no code in the page
}

TEST(PortableIniText, KeepsOtherLinesWhenChanging) {
  IniText text = IniText::Parse("; comment\n[A]\nx=1\n\n[B]\ny = \"two\"\n");
  EXPECT_EQ(text.Value("b", "Y"), std::optional<std::string>("two"));
  text.SetValue("A", "z", "3");
  text.RemoveKey("B", "y");
  text.SetValue("C", "w", "4");
  EXPECT_EQ(text.Serialize(), "; comment\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\n[C]\r\nw=4\r\n");
}

TEST(PortableOptions, ColourAndSizeTexts) {
  struct Case {
    const char* text;
    bool ok;
    std::uint32_t value;
  };
  for (const Case& c : {Case{"#FF8000", true, 0x0080FF}, Case{"#ff8000", true, 0x0080FF}, Case{"255", true, 255},
                        Case{"16777215", true, 0xFFFFFF}, Case{"16777216", false, 0}, Case{"#FF80", false, 0},
                        Case{"#GG0000", false, 0}, Case{"", false, 0}, Case{"-1", false, 0}}) {
    std::uint32_t v = 0;
    EXPECT_EQ(ParseColorText(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  struct SizeCase {
    const char* text;
    bool ok;
    bool autoSize;
  };
  for (const SizeCase& c : {SizeCase{"auto", true, true}, SizeCase{"AUTO", true, true}, SizeCase{"0", true, true},
                            SizeCase{"12.5", true, false}, SizeCase{".5", true, false}, SizeCase{"1e9", false, false},
                            SizeCase{"12abc", false, false}, SizeCase{"-3", false, false}, SizeCase{".", false, false}}) {
    bool autoSize = false;
    std::string sizeText;
    EXPECT_EQ(ParseSizeText(c.text, autoSize, sizeText), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(autoSize, c.autoSize) << c.text;
    }
    if (c.ok && !c.autoSize) {
      EXPECT_EQ(sizeText, c.text);
    }
  }
}

TEST(PortableLayout, SizeSearchEndsOnTheLargestHalfPointThatFits) {
  // Text that grows by exactly one pixel a point: a 16-pixel cell fits 16 points and no more.
  for (int cell : {4, 16, 128}) {
    const double size = FitSizeToCell([](double points) { return TextExtent{points, points * 0.9}; }, cell);
    EXPECT_EQ(size, std::min(100.0, static_cast<double>(cell))) << cell;
  }
  // Nothing fits: the smallest size.
  EXPECT_EQ(FitSizeToCell([](double) { return TextExtent{1000.0, 1.0}; }, 16), 1.0);
}

TEST(PortableImageEncoding, StopsWhenTheSinkFails) {
  std::vector<std::uint32_t> pixels(64 * 64, 0xFFFFFF);
  const PixelRows rows{64, 64, pixels.data(), 64};
  int calls = 0;
  EXPECT_FALSE(EncodeSheetImage(ImageFormat::Tga32, rows, kOriginTopLeft, [&](const unsigned char*, std::size_t) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);
  std::string bytes;
  EXPECT_TRUE(EncodeSheetImage(ImageFormat::Raw, rows, kOriginBottomRight, [&](const unsigned char* d, std::size_t n) {
    bytes.append(reinterpret_cast<const char*>(d), n);
    return true;
  }));
  EXPECT_EQ(bytes, std::string(64 * 64, '\xFF'));
}

}  // namespace
}  // namespace runefold
