// The image files, byte for byte, on small hand-made sheets.
#include "font_sheet.h"
#include "image_writers.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace runefold {
namespace {

using test::Byte;
using test::ReadAll;

// A sheet whose top-left pixel, bottom-right pixel and everything else differ in every channel.
QImage MarkedSheet(int size) {
  // Everything but the two marked pixels is black, so every other pixel encodes as zero bytes.
  QImage sheet = NewSheetImage(size, 0x000000);
  sheet.setPixel(0, 0, qRgb(10, 20, 30));                // r, g, b of the top-left pixel
  sheet.setPixel(size - 1, size - 1, qRgb(40, 50, 60));  // bottom-right
  return sheet;
}

// One row of the table: bytes per pixel, header length, and the TGA image type and descriptor
// bytes the header must hold.
struct FormatCase {
  ImageFormat format;
  int bytesPerPixel;
  int header;
  unsigned imageType;
  unsigned descriptor;
};

// Each parameter run gets its own temporary folder, which is removed with the fixture.
class ImageWriters : public ::testing::TestWithParam<FormatCase> {
 protected:
  QTemporaryDir dir_;
};

// The bytes a pixel (r, g, b) is stored as in each format.
QByteArray Encoded(ImageFormat format, int r, int g, int b) {
  // Tga8 and Raw keep one byte, the blue channel; Tga24 stores blue, green, red; Tga32 stores
  // three 255 bytes and then an alpha taken from red, with 0 raised to 1. Other formats give an
  // empty array.
  switch (format) {
    case ImageFormat::Tga8:
    case ImageFormat::Raw:
      return QByteArray(1, static_cast<char>(b));
    case ImageFormat::Tga24:
      return QByteArray(1, static_cast<char>(b)) + static_cast<char>(g) + static_cast<char>(r);
    case ImageFormat::Tga32:
      return QByteArray(3, '\xff') + static_cast<char>(r == 0 ? 1 : r);
    default:
      return {};
  }
}

TEST_P(ImageWriters, HeaderSizeAndPixelOrderForBothOrigins) {
  const FormatCase c = GetParam();
  const int size = 64;
  const QImage sheet = MarkedSheet(size);
  for (int origin : {kOriginTopLeft, kOriginBottomRight}) {
    const QString path = dir_.filePath(QStringLiteral("out%1").arg(origin));
    // An empty optional means the save succeeded.
    ASSERT_FALSE(SaveSheetImage(c.format, sheet, path, origin).has_value());
    const QByteArray file = ReadAll(path);
    // The file is exactly the header followed by every pixel, with nothing after it.
    ASSERT_EQ(file.size(), c.header + size * size * c.bytesPerPixel);
    if (c.header == 18) {
      // Width and height 64 are little-endian at bytes 12 and 14, byte 16 is the bit depth (bytes
      // per pixel times 8), and byte 17 is the descriptor.
      const unsigned expected[18] = {0, 0, c.imageType, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0,
                                     static_cast<unsigned>(c.bytesPerPixel * 8), c.descriptor};
      for (int i = 0; i < 18; ++i) EXPECT_EQ(Byte(file, i), expected[i]) << "header byte " << i;
    }
    const QByteArray topLeft = Encoded(c.format, 10, 20, 30);
    const QByteArray bottomRight = Encoded(c.format, 40, 50, 60);
    const QByteArray first = file.mid(c.header, c.bytesPerPixel);
    const QByteArray last = file.right(c.bytesPerPixel);
    // With the bottom-right origin the pixel order is reversed, so the file starts with the
    // bottom-right pixel and ends with the top-left one.
    EXPECT_EQ(first, origin == kOriginTopLeft ? topLeft : bottomRight) << "origin " << origin;
    EXPECT_EQ(last, origin == kOriginTopLeft ? bottomRight : topLeft) << "origin " << origin;
    // The second pixel of the file is the top row's second pixel, or the bottom row's
    // second-to-last: both background.
    EXPECT_EQ(file.mid(c.header + c.bytesPerPixel, c.bytesPerPixel), Encoded(c.format, 0, 0, 0));
  }
}

// Raw has no header, so the header check above is skipped for it.
INSTANTIATE_TEST_SUITE_P(
    AllFormats, ImageWriters,
    ::testing::Values(FormatCase{ImageFormat::Tga8, 1, 18, 3, 32}, FormatCase{ImageFormat::Tga24, 3, 18, 2, 32},
                      FormatCase{ImageFormat::Tga32, 4, 18, 2, 40}, FormatCase{ImageFormat::Raw, 1, 0, 0, 0}));

TEST(ImageWriterFiles, LargeSheetWidthBytesAndSize) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.tga"));
  ASSERT_FALSE(SaveAlphaChannelTGA(NewSheetImage(2048, 0), path, kOriginTopLeft).has_value());
  const QByteArray file = ReadAll(path);
  // 2048 by 2048 pixels at 4 bytes each is 16777216 bytes after the 18-byte header.
  ASSERT_EQ(file.size(), 18 + 16777216);
  EXPECT_EQ(Byte(file, 12), 0u);
  // The width 2048 is 0x0800, stored low byte first as 0 then 8.
  EXPECT_EQ(Byte(file, 13), 8u);
  EXPECT_EQ(Byte(file, 17), 40u);
}

TEST(ImageWriterFiles, AlphaRuleAndRedForeground) {
  QTemporaryDir dir;
  QImage sheet = NewSheetImage(64, 0);
  sheet.setPixel(0, 0, qRgb(255, 0, 0));
  const QString tga24 = dir.filePath(QStringLiteral("a.tga"));
  ASSERT_FALSE(Save24BitColorTGA(sheet, tga24, kOriginTopLeft).has_value());
  // A pure red pixel is written blue, green, red, so the 255 comes last.
  EXPECT_EQ(ReadAll(tga24).mid(18, 3), QByteArray("\x00\x00\xff", 3));
  sheet.setPixel(0, 0, qRgb(255, 255, 255));
  const QString tga32 = dir.filePath(QStringLiteral("b.tga"));
  ASSERT_FALSE(SaveAlphaChannelTGA(sheet, tga32, kOriginTopLeft).has_value());
  const QByteArray file = ReadAll(tga32);
  // White gives alpha 255; the next pixel is black and gets alpha 1 rather than 0.
  EXPECT_EQ(file.mid(18, 4), QByteArray("\xff\xff\xff\xff", 4));
  EXPECT_EQ(file.mid(22, 4), QByteArray("\xff\xff\xff\x01", 4));
  // Every fourth byte from offset 21 is an alpha value, and none of them may be 0.
  for (qsizetype i = 18 + 3; i < file.size(); i += 4) ASSERT_NE(Byte(file, i), 0u) << "alpha 0 at " << i;
}

TEST(ImageWriterFiles, BitmapIsAStandardBottomUp24BitFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("s.bmp"));
  ASSERT_FALSE(SaveBitmap(MarkedSheet(64), path).has_value());
  const QByteArray file = ReadAll(path);
  // 64 rows of 192 bytes need no padding because 192 is a multiple of 4.
  ASSERT_EQ(file.size(), 54 + 64 * 64 * 3);
  EXPECT_EQ(file.left(2), QByteArray("BM"));
  // The file size is stored little-endian from byte 2: 54 + 12288 = 12342.
  EXPECT_EQ(Byte(file, 2) | Byte(file, 3) << 8 | Byte(file, 4) << 16, 54u + 12288u);
  EXPECT_EQ(Byte(file, 10), 54u);
  EXPECT_EQ(Byte(file, 14), 40u);
  EXPECT_EQ(Byte(file, 28), 24u);
  EXPECT_EQ(file.mid(54, 3), QByteArray("\0\0\0", 3));  // bottom-left pixel first
  EXPECT_EQ(file.mid(54 + 63 * 3, 3), QByteArray("\x3c\x32\x28"));  // bottom-right, b g r
  // Rows are stored bottom-up, so the top row is the last, at 63 rows of 192 bytes; the top-left
  // pixel (10, 20, 30) is written blue first.
  EXPECT_EQ(file.mid(54 + 63 * 192, 3), QByteArray("\x1e\x14\x0a"));  // top-left is in the last row
  // Qt's own reader sees the same picture.
  const QImage back(path);
  // The image read back must have the marked pixel at its top-left corner, so the row order is the
  // standard one.
  EXPECT_EQ(back.pixel(0, 0), qRgb(10, 20, 30));
}

TEST(ImageWriterFiles, FailuresAreReportedAndKeepTheOldFile) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("no/such/dir/x.raw"));
  const auto error = SaveRawImage(NewSheetImage(64, 0), missing, kOriginTopLeft);
  ASSERT_TRUE(error.has_value());
  // A missing folder on the path makes the save fail with error number 76.
  EXPECT_EQ(error->number, 76);
  // The expected reason quotes the path and the system text for a missing file.
  const QString reason = QStringLiteral("Cannot save '") + missing + QStringLiteral("': ") + QString::fromLocal8Bit(std::strerror(ENOENT));
  EXPECT_EQ(ImageWriterMessage(ImageFormat::Raw, *error), QStringLiteral("Error #76 in SaveRawImage()\n\n") + reason);
  EXPECT_EQ(ImageWriterMessage(ImageFormat::Tga24, *error), QStringLiteral("Error #76 in Save24BitColorTGA()\n\n") + reason);
  EXPECT_EQ(ImageWriterMessage(ImageFormat::Tga32, *error), QStringLiteral("Error #76 in SaveAlphaChannelTGA()\n\n") + reason);
  // The message names the writer function for Raw, Tga24 and Tga32, but not for Tga8.
  EXPECT_EQ(ImageWriterMessage(ImageFormat::Tga8, *error), QStringLiteral("Error #76\n\n") + reason);

  // A target that is a folder cannot be replaced: an error, and nothing else changes.
  const QString folder = dir.filePath(QStringLiteral("folder.tga"));
  ASSERT_TRUE(QDir().mkdir(folder));
  EXPECT_TRUE(Save8BitGrayTGA(NewSheetImage(64, 0), folder, kOriginTopLeft).has_value());
  // After the failed save the path is still a folder.
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(ImageWriterFiles, RawOfA256SheetTurnedBy180Degrees) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("s.raw"));
  ASSERT_FALSE(SaveRawImage(MarkedSheet(256), path, kOriginBottomRight).has_value());
  const QByteArray file = ReadAll(path);
  // 256 by 256 pixels at one byte each with no header is 65536 bytes.
  ASSERT_EQ(file.size(), 65536);
  EXPECT_EQ(Byte(file, 0), 60u);
  // Raw keeps only blue and the order is reversed, so the first byte is the bottom-right pixel's
  // 60 and the last is the top-left pixel's 30.
  EXPECT_EQ(Byte(file, 65535), 30u);
}

}  // namespace
}  // namespace runefold
