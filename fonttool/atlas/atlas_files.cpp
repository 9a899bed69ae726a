#include "atlas_files.h"

#include "output_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

namespace runefold::atlas {

FontDescriptor AtlasDescriptor(const FontAtlas& atlas, const AtlasSettings& settings, const QStringList& pageFiles,
                               const QString& face) {
  FontDescriptor d;
  d.face = face.isEmpty() ? atlas.family : face.toStdString();
  d.size = atlas.pixelSize;
  d.bold = atlas.bold;
  d.italic = atlas.italic;
  d.smooth = settings.distanceField || settings.antialias != Antialias::None;
  d.aa = !settings.distanceField && settings.antialias != Antialias::None ? std::clamp(settings.supersample, 1, 8) : 1;
  d.padding = atlas.padding;
  d.spacing = {std::clamp(settings.spacingX, 0, 256), std::clamp(settings.spacingY, 0, 256)};
  d.lineHeight = atlas.lineHeight;
  d.base = atlas.base;
  if (!atlas.pages.empty()) {
    d.scaleW = atlas.pages.front().width;
    d.scaleH = atlas.pages.front().height;
  }
  for (const QString& file : pageFiles) d.pages.push_back(file.toStdString());
  for (const AtlasChar& c : atlas.chars)
    d.chars.push_back({static_cast<long long>(c.code), c.x, c.y, c.width, c.height, c.xoffset, c.yoffset, c.xadvance,
                       c.page, 15});
  for (const AtlasKerning& k : atlas.kernings)
    d.kernings.push_back({static_cast<long long>(k.first), static_cast<long long>(k.second), k.amount});
  if (settings.distanceField) d.distanceRange = std::clamp(settings.distanceRange, 0.5, 256.0);
  return d;
}

QImage PageImage(const AtlasPage& page) {
  QImage image(page.width, page.height, QImage::Format_RGBA8888);
  for (int y = 0; y < page.height; ++y) {
    uchar* out = image.scanLine(y);
    const std::uint8_t* in = &page.values[static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width)];
    for (int x = 0; x < page.width; ++x) {
      out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = 255;
      out[4 * x + 3] = in[x];
    }
  }
  return image;
}

QStringList PageFileNames(const QString& descriptorPath, int pageCount) {
  const QString stem = QFileInfo(descriptorPath).completeBaseName();
  QStringList names;
  for (int p = 0; p < pageCount; ++p) names.append(stem + QStringLiteral("_%1.png").arg(p));
  return names;
}

bool IsJsonPath(const QString& path) { return QFileInfo(path).suffix().compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0; }

QByteArray DescriptorBytes(const FontDescriptor& descriptor, bool json) {
  return QByteArray::fromStdString(json ? DescriptorJson(descriptor) : DescriptorText(descriptor));
}

std::optional<WriteError> SaveBytes(const QByteArray& bytes, const QString& path) {
  return WriteWholeFile(path, bytes);
}

std::optional<WriteError> SavePng(const QImage& image, const QString& path) {
  // Encoded in memory first, so the file layer decides how the bytes reach the path (a pipe or
  // "-" written in place, a plain file replaced only when complete).
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) return WriteError{57, writer.errorString()};
  return WriteWholeFile(path, bytes);
}

std::optional<WriteError> SaveAtlas(const FontAtlas& atlas, const AtlasSettings& settings,
                                    const QStringList& descriptorPaths, const QString& face) {
  if (descriptorPaths.isEmpty()) return WriteError{5, QStringLiteral("Invalid procedure call or argument")};
  const QFileInfo first(descriptorPaths.first());
  const QStringList pages = PageFileNames(first.filePath(), static_cast<int>(atlas.pages.size()));
  for (std::size_t p = 0; p < atlas.pages.size(); ++p) {
    if (auto error = SavePng(PageImage(atlas.pages[p]), first.dir().filePath(pages[static_cast<int>(p)])))
      return error;
  }
  const FontDescriptor descriptor = AtlasDescriptor(atlas, settings, pages, face);
  for (const QString& path : descriptorPaths) {
    if (auto error = SaveBytes(DescriptorBytes(descriptor, IsJsonPath(path)), path)) return error;
  }
  return std::nullopt;
}

}  // namespace runefold::atlas
