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

bool IsJsonPath(const QString& path) { return QFileInfo(path).suffix().compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0; }

QByteArray DescriptorBytes(const FontDescriptor& descriptor, bool json) {
  return QByteArray::fromStdString(json ? DescriptorJson(descriptor) : DescriptorText(descriptor));
}

std::optional<WriteError> SaveBytes(const QByteArray& bytes, const QString& path) {
  return WriteWholeFile(path, bytes);
}

std::optional<QByteArray> PngBytes(const QImage& image, QString& error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    error = writer.errorString();
    return std::nullopt;
  }
  return bytes;
}

std::optional<WriteError> SavePng(const QImage& image, const QString& path) {
  // Encoded in memory first, so the file layer decides how the bytes reach the path (a pipe or
  // "-" written in place, a plain file replaced only when complete).
  QString error;
  const std::optional<QByteArray> bytes = PngBytes(image, error);
  if (!bytes) return WriteError{57, error};
  return WriteWholeFile(path, *bytes);
}

namespace {

struct PagePlan {
  QString stem;         // file name without "_N.png"
  QStringList folders;  // each gets the pages
};

PagePlan PlanPages(const AtlasOutputs& outputs) {
  PagePlan plan;
  auto addFolder = [&](const QString& path) {
    const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    if (!plan.folders.contains(folder)) plan.folders.append(folder);
  };
  if (!outputs.pages.isEmpty()) {
    plan.stem = QFileInfo(outputs.pages).fileName();
    addFolder(outputs.pages);
  }
  for (const QString& path : outputs.descriptors) {
    if (IsStreamPath(path)) continue;
    if (plan.stem.isEmpty()) plan.stem = QFileInfo(path).completeBaseName();
    addFolder(path);
  }
  return plan;
}

bool WantsJson(const QString& path, bool json) {
  const QString suffix = QFileInfo(path).suffix();
  if (suffix.compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0) return true;
  if (suffix.compare(QStringLiteral("fnt"), Qt::CaseInsensitive) == 0) return false;
  return json;
}

}  // namespace

QString CheckAtlasOutputs(const AtlasOutputs& outputs) {
  if (outputs.descriptors.isEmpty()) return QStringLiteral("No descriptor to write");
  if (outputs.descriptors.count(QStringLiteral("-")) > 1) return QStringLiteral("Only one descriptor can go to standard output (-)");
  if (!outputs.pages.isEmpty() && QFileInfo(outputs.pages).fileName().isEmpty())
    return QStringLiteral("The page path \"%1\" has no file name").arg(outputs.pages);
  if (PlanPages(outputs).folders.isEmpty())
    return QStringLiteral("Standard output, pipes and devices carry the descriptor only: give --pages PATH for the "
                          "page files, or a descriptor file for them to sit beside");
  return {};
}

std::optional<WriteError> SaveAtlas(const FontAtlas& atlas, const AtlasSettings& settings, const AtlasOutputs& outputs,
                                    const QString& face) {
  const QString problem = CheckAtlasOutputs(outputs);
  if (!problem.isEmpty()) return WriteError{5, problem};
  const PagePlan plan = PlanPages(outputs);
  QStringList pages;
  for (std::size_t p = 0; p < atlas.pages.size(); ++p) pages.append(plan.stem + QStringLiteral("_%1.png").arg(p));

  std::vector<FileContent> files;
  for (std::size_t p = 0; p < atlas.pages.size(); ++p) {
    QString error;
    const std::optional<QByteArray> png = PngBytes(PageImage(atlas.pages[p]), error);
    if (!png) return WriteError{57, error};
    for (const QString& folder : plan.folders) files.push_back({QDir(folder).filePath(pages[static_cast<int>(p)]), *png});
  }
  const FontDescriptor descriptor = AtlasDescriptor(atlas, settings, pages, face);
  for (const QString& path : outputs.descriptors)
    files.push_back({path, DescriptorBytes(descriptor, WantsJson(path, outputs.json))});
  return WriteFileSet(files);
}

}  // namespace runefold::atlas
