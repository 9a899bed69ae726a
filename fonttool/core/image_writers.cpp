/*
 * Sends every sheet save through one encoder path. Each public writer names its ImageFormat, and
 * WriteImage brings the image to 32-bit pixels, opens an OutputFile and streams the encoder's
 * bytes into it. It commits only when encoding succeeded, and otherwise returns the file's
 * recorded error.
 */
#include "image_writers.h"

#include "output_file.h"

namespace runefold {
namespace {

std::optional<WriteError> WriteImage(ImageFormat format, const QImage& source, const QString& path, int origin) {
  // The encoder reads one uint32 per pixel, so any other format is converted first; RGB32 and
  // ARGB32 already have that layout and are used as they are.
  const QImage sheet = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
  OutputFile file(path);
  if (!file.Open()) return file.Error();
  PixelRows rows;
  rows.width = sheet.width();
  rows.height = sheet.height();
  rows.pixels = reinterpret_cast<const std::uint32_t*>(sheet.constBits());
  // The stride is counted in pixels, not bytes: a 512-pixel row of 2048 bytes gives 512.
  rows.stride = sheet.bytesPerLine() / 4;
  // Each chunk's write result is passed back to the encoder, so a failed write makes
  // EncodeSheetImage return false.
  const bool written = EncodeSheetImage(format, rows, origin, [&](const unsigned char* data, std::size_t size) {
    return file.Write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  });
  // Commit runs only after a successful encode, so a failed encode never commits a partial file.
  if (!written || !file.Commit()) return file.Error();
  return std::nullopt;
}

}  // namespace

std::optional<WriteError> Save8BitGrayTGA(const QImage& sheet, const QString& path, int origin) {
  return WriteImage(ImageFormat::Tga8, sheet, path, origin);
}

std::optional<WriteError> Save24BitColorTGA(const QImage& sheet, const QString& path, int origin) {
  return WriteImage(ImageFormat::Tga24, sheet, path, origin);
}

std::optional<WriteError> SaveAlphaChannelTGA(const QImage& sheet, const QString& path, int origin) {
  return WriteImage(ImageFormat::Tga32, sheet, path, origin);
}

std::optional<WriteError> SaveRawImage(const QImage& sheet, const QString& path, int origin) {
  return WriteImage(ImageFormat::Raw, sheet, path, origin);
}

std::optional<WriteError> SaveBitmap(const QImage& sheet, const QString& path) {
  // BMP ignores any origin and always uses the top-left one.
  return WriteImage(ImageFormat::Bmp, sheet, path, kOriginTopLeft);
}

std::optional<WriteError> SaveSheetImage(ImageFormat format, const QImage& sheet, const QString& path,
                                         int origin) {
  switch (format) {
    case ImageFormat::Bmp:
    case ImageFormat::Tga8:
    case ImageFormat::Tga24:
    case ImageFormat::Tga32:
    case ImageFormat::Raw:
      return WriteImage(format, sheet, path, origin);
  }
  // Reached only for a value outside the listed enumerators.
  return WriteError{5, QStringLiteral("Invalid procedure call or argument")};
}

QString ImageWriterMessage(ImageFormat format, const WriteError& error) {
  // The message is the number, then the routine text for the format, a blank line and the
  // description.
  return QStringLiteral("Error #") + QString::number(error.number) + QString::fromLatin1(ImageWriterRoutine(format)) +
         QStringLiteral("\n\n") + error.description;
}

}  // namespace runefold
