#pragma once
// Saving an atlas: one PNG per page, white with the glyph coverage (or distance field) in the
// alpha channel, and the descriptor as BMFont text or JSON (chosen by the name: ".json" is JSON,
// ".fnt" text, anything else as asked, text by default).
//
// Where the pages go: beside every descriptor file, so each descriptor names pages that exist
// beside it (one set per folder), named after the first descriptor file, "name_0.png",
// "name_1.png", ...; the descriptors name them without a folder. A descriptor may also go to
// standard output ("-"), a pipe or a device; such a stream carries the descriptor only, and the
// pages then need a page path ("--pages PATH": PATH_0.png, ..., named in the descriptors by file
// name) or a descriptor file to sit beside. The whole set is saved or nothing: every file goes to
// a temporary file first, and they take their places only when all were written.
#include "font_atlas.h"
#include "font_descriptor.h"
#include "write_error.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

namespace runefold::atlas {

// The descriptor of a built atlas whose pages are stored under `pageFiles`; `face` is the name
// given to the font (the family name when empty).
FontDescriptor AtlasDescriptor(const FontAtlas& atlas, const AtlasSettings& settings, const QStringList& pageFiles,
                               const QString& face = QString());

// A page as an image: white, the page's values in alpha.
QImage PageImage(const AtlasPage& page);

bool IsJsonPath(const QString& path);
QByteArray DescriptorBytes(const FontDescriptor& descriptor, bool json);

std::optional<WriteError> SaveBytes(const QByteArray& bytes, const QString& path);
std::optional<WriteError> SavePng(const QImage& image, const QString& path);
std::optional<QByteArray> PngBytes(const QImage& image, QString& error);

// Where a save puts its files.
struct AtlasOutputs {
  QStringList descriptors;  // paths, "-" for standard output
  QString pages;            // the pages' path without "_N.png"; empty: beside the descriptor files
  bool json = false;        // the format of descriptors whose name ends in neither .json nor .fnt
};

// Why `outputs` cannot be saved (no descriptor, standard output twice, no place for the pages,
// a page path without a file name); empty when they can.
QString CheckAtlasOutputs(const AtlasOutputs& outputs);

// Writes the pages and every descriptor, all or nothing.
std::optional<WriteError> SaveAtlas(const FontAtlas& atlas, const AtlasSettings& settings, const AtlasOutputs& outputs,
                                    const QString& face = QString());

}  // namespace runefold::atlas
