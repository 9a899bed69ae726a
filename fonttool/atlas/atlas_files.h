#pragma once
// Saving an atlas: one PNG per page, white with the glyph coverage (or distance field) in the
// alpha channel, and the descriptor as BMFont text or JSON (chosen by the name: ".json" is JSON,
// anything else text). Pages are named after the first descriptor, "name_0.png", "name_1.png",
// ..., in its folder, and the descriptors name them without a folder. Every file is written
// through a temporary file that replaces the old one only when complete.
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

// "name_N.png" for each page of a descriptor at `descriptorPath`, without folder.
QStringList PageFileNames(const QString& descriptorPath, int pageCount);

bool IsJsonPath(const QString& path);
QByteArray DescriptorBytes(const FontDescriptor& descriptor, bool json);

std::optional<WriteError> SaveBytes(const QByteArray& bytes, const QString& path);
std::optional<WriteError> SavePng(const QImage& image, const QString& path);

// Writes the pages and every descriptor; stops at the first error.
std::optional<WriteError> SaveAtlas(const FontAtlas& atlas, const AtlasSettings& settings,
                                    const QStringList& descriptorPaths, const QString& face = QString());

}  // namespace runefold::atlas
