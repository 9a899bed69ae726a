#include "sheet_descriptor.h"

#include "ansi_text.h"
#include "atlas_files.h"
#include "font_kerning.h"
#include "number_text.h"
#include "sheet_png.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace runefold {
namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& table) {
  return {reinterpret_cast<const std::uint8_t*>(table.constData()), static_cast<std::size_t>(table.size())};
}

int RoundedAway(double value) { return static_cast<int>(std::round(value)); }

}  // namespace

int SheetDescriptorCount(const SheetSettings& settings) { return settings.mode == CharSetMode::Full ? 1 : 2; }

QString SecondDescriptorPath(const QString& path) {
  const QFileInfo info(path);
  const QString suffix = info.suffix();
  const QString name = info.completeBaseName() + QStringLiteral("-2") + (suffix.isEmpty() ? QString() : u'.' + suffix);
  return info.dir().filePath(name);
}

atlas::FontDescriptor SheetDescriptor(const SheetSettings& settings, const RenderReport& report,
                                      const SheetTables& tables, int set, const QString& pageFile) {
  const bool full = settings.mode == CharSetMode::Full;
  set = full ? 0 : std::clamp(set, 0, 1);
  const FontSetSettings& fontSet = settings.sets[static_cast<std::size_t>(set)];
  const int texture = std::clamp(settings.textureSize, 64, 2048);
  const int cell = CellSize(texture);

  // The font exactly as the sheet drew this set.
  QFont font = SheetFont(fontSet, settings.fontSmoothing);
  if (const auto& fitted = report.fittedSize[static_cast<std::size_t>(set)]) {
    font.setPointSizeF(*fitted);
  } else {
    font.setPointSizeF(std::min(LeadingNumber(fontSet.sizeText), kMaxManualPoints));
  }
  const QImage device = NewSheetImage(64, 0);  // 96 dots per inch, as the sheet
  const QFontMetricsF metrics(font, &device);
  const long long lineHeight = static_cast<long long>(RoundHalfEven(metrics.height()));
  const int base = static_cast<int>(RoundHalfEven(metrics.ascent()));
  const double pixelSize = font.pointSizeF() * 96.0 / 72.0;

  atlas::FontDescriptor d;
  d.face = fontSet.face.toStdString();
  d.size = RoundedAway(pixelSize);
  d.bold = fontSet.bold;
  d.italic = fontSet.italic;
  d.smooth = settings.fontSmoothing;
  d.lineHeight = static_cast<int>(lineHeight);
  d.base = base;
  d.scaleW = d.scaleH = texture;
  // The PNG page: the character colour in red, green and blue (4 = all ones, 3 = all zeros,
  // 0 = the colour's own value), the glyphs in alpha.
  auto channel = [](std::uint32_t component) { return component == 255 ? 4 : component == 0 ? 3 : 0; };
  d.redChnl = channel(settings.foreground & 0xFF);
  d.greenChnl = channel((settings.foreground >> 8) & 0xFF);
  d.blueChnl = channel((settings.foreground >> 16) & 0xFF);
  d.pages.push_back(pageFile.toStdString());

  const int first = full ? 0 : set * 128;
  const int count = full ? 256 : 128;
  QString text;
  for (int i = first; i < first + count; ++i) {
    const int code = CellCode(settings.mode, i);
    const long long cellX = static_cast<long long>(cell) * (i % 16);
    const long long cellY = static_cast<long long>(cell) * (i / 16);
    const long long textTop = static_cast<long long>(RoundHalfEven(static_cast<double>(cellY) + (cell - lineHeight) / 2.0));
    atlas::DescriptorChar c;
    c.id = AnsiToUnicode(static_cast<unsigned char>(code)).unicode();
    c.x = static_cast<int>(cellX);
    c.y = static_cast<int>(cellY);
    c.width = c.height = cell;
    c.xoffset = static_cast<int>(cellX - tables.charMetrics[static_cast<std::size_t>(i)].x);
    c.yoffset = static_cast<int>(cellY - textTop);
    c.xadvance = tables.charWidths[static_cast<std::size_t>(i)];
    d.chars.push_back(c);
    text.append(AnsiToUnicode(static_cast<unsigned char>(code)));
  }
  std::sort(d.chars.begin(), d.chars.end(), [](const auto& a, const auto& b) { return a.id < b.id; });

  const QRawFont raw = QRawFont::fromFont(font);
  if (raw.isValid() && raw.unitsPerEm() > 0) {
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    std::vector<std::uint16_t> wanted;
    std::multimap<std::uint32_t, char32_t> codesOf;
    for (qsizetype k = 0; k < glyphs.size() && k < text.size(); ++k) {
      if (glyphs[k] == 0 || glyphs[k] > 0xFFFF) continue;
      wanted.push_back(static_cast<std::uint16_t>(glyphs[k]));
      codesOf.emplace(glyphs[k], text[k].unicode());
    }
    const QByteArray gpos = raw.fontTable("GPOS"), gdef = raw.fontTable("GDEF"), kern = raw.fontTable("kern");
    const atlas::KerningResult kerning = atlas::ReadKerning(Bytes(gpos), Bytes(gdef), Bytes(kern), wanted);
    const double unitsPerEm = raw.unitsPerEm();
    for (const atlas::CharacterKerning& k :
         atlas::KerningByCharacter(kerning, codesOf, [&](int units) { return RoundedAway(units * pixelSize / unitsPerEm); }))
      d.kernings.push_back({static_cast<long long>(k.first), static_cast<long long>(k.second), k.amount});
  }
  return d;
}

std::optional<WriteError> SaveSheetDescriptors(const SheetSettings& settings, const QString& path,
                                               QStringList* written) {
  QImage sheet;
  SheetTables tables;
  const RenderReport report = RenderFontSheet(settings, sheet, tables);
  const QFileInfo info(path);
  const QString page = info.completeBaseName() + QStringLiteral(".png");
  const QString pagePath = info.dir().filePath(page);
  if (auto error = SaveSheetPng(settings, pagePath)) return error;
  if (written) written->append(pagePath);
  for (int set = 0; set < SheetDescriptorCount(settings); ++set) {
    const QString target = set == 0 ? path : SecondDescriptorPath(path);
    const atlas::FontDescriptor descriptor = SheetDescriptor(settings, report, tables, set, page);
    if (auto error = atlas::SaveBytes(atlas::DescriptorBytes(descriptor, atlas::IsJsonPath(target)), target)) return error;
    if (written) written->append(target);
  }
  return std::nullopt;
}

}  // namespace runefold
