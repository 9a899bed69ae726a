#pragma once
// The image files of the glyph sheet. Each writer takes the sheet as drawn, a path and the
// texture origin (0 top left: top row first, each row left to right; 1 bottom right: bottom row
// first, each row right to left, the image turned by 180 degrees) and returns the error it met,
// if any. Files are written through OutputFile (output_file.h): a plain file is replaced only
// when everything was written, so a failed save leaves neither a partial file nor a lost old one;
// pipes, devices and hard-linked files are written in place; "-" is standard output.
//
// TGA files have the 18-byte header and the pixel rows, nothing else; the descriptor always
// says "top row first" whichever origin was chosen (engines rely on that). The BMP is a standard
// uncompressed 24-bit Windows bitmap (BITMAPFILEHEADER + BITMAPINFOHEADER, bottom-up rows).
#include "write_error.h"

#include <QImage>
#include <QString>
#include <optional>

namespace runefold {

enum class ImageFormat : int { Bmp = 0, Tga8 = 1, Tga24 = 2, Tga32 = 3, Raw = 4 };
enum TextureOrigin : int { kOriginTopLeft = 0, kOriginBottomRight = 1 };

std::optional<WriteError> Save8BitGrayTGA(const QImage& sheet, const QString& path, int origin);
std::optional<WriteError> Save24BitColorTGA(const QImage& sheet, const QString& path, int origin);
// White everywhere; the alpha channel holds the red component, 1 where it is 0.
std::optional<WriteError> SaveAlphaChannelTGA(const QImage& sheet, const QString& path, int origin);
// One byte (blue) per pixel, no header: exactly W x H bytes.
std::optional<WriteError> SaveRawImage(const QImage& sheet, const QString& path, int origin);
std::optional<WriteError> SaveBitmap(const QImage& sheet, const QString& path);

std::optional<WriteError> SaveSheetImage(ImageFormat format, const QImage& sheet,
                                         const QString& path, int origin);

// The message a writer shows for its error, e.g. "Error #75 in SaveRawImage()\n\n...".
QString ImageWriterMessage(ImageFormat format, const WriteError& error);

}  // namespace runefold
