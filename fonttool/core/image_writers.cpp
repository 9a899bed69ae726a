#include "image_writers.h"

#include "output_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace runefold {
namespace {

using Byte = unsigned char;

void PutU16(unsigned char* at, std::uint32_t v) {
  at[0] = static_cast<unsigned char>(v & 0xFF);
  at[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

void PutU32(unsigned char* at, std::uint32_t v) {
  PutU16(at, v & 0xFFFF);
  PutU16(at + 2, v >> 16);
}

std::vector<unsigned char> TgaHeader(int width, int height, int bitsPerPixel) {
  std::vector<unsigned char> h(18, 0);
  h[2] = bitsPerPixel == 8 ? 3 : 2;
  PutU16(&h[12], static_cast<std::uint32_t>(width));
  PutU16(&h[14], static_cast<std::uint32_t>(height));
  h[16] = static_cast<unsigned char>(bitsPerPixel);
  h[17] = bitsPerPixel == 32 ? 0x28 : 0x20;
  return h;
}

// Source pixels are 0xAARRGGBB words: blue in the lowest byte, the top byte ignored.
// Row order of a file: which row comes first, in which direction a row runs, and whether rows
// are padded to whole 32-bit words (bitmaps; sheet widths are multiples of 64, so never in fact).
struct RowOrder {
  bool bottomFirst = false;
  bool rightToLeft = false;
  bool wordAligned = false;
};

RowOrder OriginOrder(int origin) {
  const bool turned = origin == kOriginBottomRight;
  return {turned, turned};
}

template <int BytesPerPixel, typename Encode>
std::optional<WriteError> WriteRows(const QImage& source, const QString& path, RowOrder order,
                                    const std::vector<unsigned char>& header, Encode encode) {
  const QImage sheet = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
  const int w = sheet.width();
  const int h = sheet.height();
  OutputFile file(path);
  // Whole rows are gathered into blocks of about 1 MiB and each block is one write.
  if (!file.Open()) return file.Error();
  const std::size_t pixelBytes = static_cast<std::size_t>(w) * BytesPerPixel;
  const std::size_t rowBytes = order.wordAligned ? (pixelBytes + 3) & ~std::size_t{3} : pixelBytes;
  const std::size_t rowsPerBlock = std::max<std::size_t>(1, (std::size_t{1} << 20) / std::max<std::size_t>(rowBytes, 1));
  std::vector<unsigned char> block;
  block.reserve(header.size() + rowsPerBlock * rowBytes);
  block.insert(block.end(), header.begin(), header.end());
  auto flush = [&] {
    const bool ok = file.Write(reinterpret_cast<const char*>(block.data()), static_cast<qint64>(block.size()));
    block.clear();
    return ok;
  };
  for (int r = 0; r < h; ++r) {
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(sheet.constScanLine(order.bottomFirst ? h - 1 - r : r));
    const std::size_t at = block.size();
    block.resize(at + rowBytes, 0);
    unsigned char* out = block.data() + at;
    if (order.rightToLeft) {
      for (int j = 0; j < w; ++j, out += BytesPerPixel) {
        const std::uint32_t p = pixels[w - 1 - j];
        encode(out, p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
      }
    } else {
      for (int j = 0; j < w; ++j, out += BytesPerPixel) {
        const std::uint32_t p = pixels[j];
        encode(out, p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
      }
    }
    if ((block.size() >= rowsPerBlock * rowBytes || r == h - 1) && !flush()) return file.Error();
  }
  if (!file.Commit()) return file.Error();
  return std::nullopt;
}

}  // namespace

std::optional<WriteError> Save8BitGrayTGA(const QImage& sheet, const QString& path, int origin) {
  return WriteRows<1>(sheet, path, OriginOrder(origin), TgaHeader(sheet.width(), sheet.height(), 8),
                      [](Byte* out, std::uint32_t b, std::uint32_t, std::uint32_t) { out[0] = static_cast<Byte>(b); });
}

std::optional<WriteError> Save24BitColorTGA(const QImage& sheet, const QString& path, int origin) {
  return WriteRows<3>(sheet, path, OriginOrder(origin), TgaHeader(sheet.width(), sheet.height(), 24), [](Byte* out, std::uint32_t b, std::uint32_t g, std::uint32_t r) {
    out[0] = static_cast<Byte>(b);
    out[1] = static_cast<Byte>(g);
    out[2] = static_cast<Byte>(r);
  });
}

std::optional<WriteError> SaveAlphaChannelTGA(const QImage& sheet, const QString& path, int origin) {
  return WriteRows<4>(sheet, path, OriginOrder(origin), TgaHeader(sheet.width(), sheet.height(), 32), [](Byte* out, std::uint32_t, std::uint32_t, std::uint32_t r) {
    out[0] = 255;
    out[1] = 255;
    out[2] = 255;
    out[3] = r == 0 ? Byte{1} : static_cast<Byte>(r);  // never fully transparent
  });
}

std::optional<WriteError> SaveRawImage(const QImage& sheet, const QString& path, int origin) {
  return WriteRows<1>(sheet, path, OriginOrder(origin), {},
                      [](Byte* out, std::uint32_t b, std::uint32_t, std::uint32_t) { out[0] = static_cast<Byte>(b); });
}

std::optional<WriteError> SaveBitmap(const QImage& sheet, const QString& path) {
  const auto w = static_cast<std::uint32_t>(sheet.width());
  const auto h = static_cast<std::uint32_t>(sheet.height());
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
  return WriteRows<3>(sheet, path, RowOrder{true, false, true}, header, [](Byte* out, std::uint32_t b, std::uint32_t g, std::uint32_t r) {
    out[0] = static_cast<Byte>(b);
    out[1] = static_cast<Byte>(g);
    out[2] = static_cast<Byte>(r);
  });
}

std::optional<WriteError> SaveSheetImage(ImageFormat format, const QImage& sheet, const QString& path,
                                         int origin) {
  switch (format) {
    case ImageFormat::Bmp:
      return SaveBitmap(sheet, path);
    case ImageFormat::Tga8:
      return Save8BitGrayTGA(sheet, path, origin);
    case ImageFormat::Tga24:
      return Save24BitColorTGA(sheet, path, origin);
    case ImageFormat::Tga32:
      return SaveAlphaChannelTGA(sheet, path, origin);
    case ImageFormat::Raw:
      return SaveRawImage(sheet, path, origin);
  }
  return WriteError{5, QStringLiteral("Invalid procedure call or argument")};
}

QString ImageWriterMessage(ImageFormat format, const WriteError& error) {
  QString where;
  switch (format) {
    case ImageFormat::Raw:
      where = QStringLiteral(" in SaveRawImage()");
      break;
    case ImageFormat::Tga24:
      where = QStringLiteral(" in Save24BitColorTGA()");
      break;
    case ImageFormat::Tga32:
      where = QStringLiteral(" in SaveAlphaChannelTGA()");
      break;
    default:
      break;  // the 8-bit writer and the bitmap name no routine
  }
  return QStringLiteral("Error #") + QString::number(error.number) + where + QStringLiteral("\n\n") +
         error.description;
}

}  // namespace runefold
