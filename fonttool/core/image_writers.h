#pragma once
// The image files of the glyph sheet (layouts in image_encoding.h). Each writer takes the sheet
// as drawn, a path and the texture origin and returns the error it met, if any. Files are
// written through OutputFile (output_file.h): a plain file is replaced only when everything was
// written, so a failed save leaves neither a partial file nor a lost old one; pipes, devices and
// hard-linked files are written in place; "-" is standard output.
#include "image_encoding.h"
#include "write_error.h"

#include <QImage>
#include <QString>
#include <optional>

namespace runefold {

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
