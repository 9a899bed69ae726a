#include "atlas_request.h"

#include "char_set.h"
#include "font_families.h"
#include "ini_file.h"

#include <algorithm>

namespace runefold::atlas {

std::optional<FontFile> ResolveFamily(const QString& wanted, bool bold, bool italic, QString& error,
                                      QString* note) {
  const QStringList families = InstalledFontFamilies();
  const FamilyChoice choice = PickFamily(families, wanted);
  if (choice.index < 0) {
    error = QStringLiteral("No font is installed.");
    return std::nullopt;
  }
  const int found = choice.index;
  // Qt marks a family that several foundries provide as "Family [Foundry]".
  QString family = families[found];
  if (const qsizetype bracket = family.indexOf(QStringLiteral(" [")); bracket > 0) family.truncate(bracket);
  std::optional<FontFile> file = FindFontFile(family.toStdString(), bold, italic);
  if (!file) error = QStringLiteral("No font file found for \"%1\".").arg(family);
  if (file && choice.substituted && note)
    *note = QStringLiteral("Font \"%1\" is not installed; using %2.").arg(wanted, family);
  return file;
}

std::vector<char32_t> AssignedOnly(const std::vector<char32_t>& missing) {
  std::vector<char32_t> assigned;
  for (char32_t code : missing)
    if (QChar::category(code) != QChar::Other_NotAssigned) assigned.push_back(code);
  return assigned;
}

bool GatherCharacters(const QString& ranges, const QString& text, std::vector<char32_t>& out, QString& error) {
  std::string message;
  if (!AddRanges(ranges.toStdString(), out, &message)) {
    error = QString::fromStdString(message);
    return false;
  }
  AddCharacters(text.toStdString(), out);
  Normalize(out);
  return true;
}

bool ParseIntList(const QString& text, int count, int max, int* out) {
  const QStringList parts = text.split(u',');
  if (parts.size() != 1 && parts.size() != count) return false;
  for (int k = 0; k < count; ++k) {
    bool ok = false;
    const int v = parts[parts.size() == 1 ? 0 : k].trimmed().toInt(&ok);
    if (!ok || v < 0 || v > max) return false;
    out[k] = v;
  }
  return true;
}

AtlasBuild BuildRequestedAtlas(const AtlasRequest& request) {
  AtlasBuild build;
  AtlasSettings& s = build.settings;
  s.pixelSize = std::clamp(request.size, kMinPixelSize, kMaxPixelSize);
  s.padding.fill(std::clamp(request.padding, 0, 256));
  s.spacingX = s.spacingY = std::clamp(request.spacing, 0, 256);
  s.pageWidth = std::clamp(request.pageWidth, 1, kMaxPageSide);
  s.pageHeight = std::clamp(request.pageHeight, 1, kMaxPageSide);
  s.powerOfTwo = request.powerOfTwo;
  s.antialias = request.antialias <= 0 ? Antialias::None : Antialias::Grey;
  s.supersample = std::clamp(request.antialias, 1, 8);
  s.lightHinting = request.lightHinting;
  s.distanceField = request.distanceField;
  s.distanceRange = std::clamp(request.distanceRange, 1.0, 64.0);
  s.kerning = request.kerning;
  if (!GatherCharacters(request.ranges, request.characters, s.chars, build.error)) return build;
  const QString family = request.family.isEmpty() ? QString::fromStdString(DefaultSansFamily()) : request.family;
  const std::optional<FontFile> file = ResolveFamily(family, request.bold, request.italic, build.error);
  if (!file) return build;
  s.fontPath = file->path;
  s.faceIndex = file->index;
  build.atlas = BuildFontAtlas(s);
  if (!build.atlas.ok) build.error = QString::fromStdString(build.atlas.error);
  return build;
}

AtlasRequest ReadAtlasRequest(clsINIFile& ini) {
  AtlasRequest r;
  const QString& s = kAtlasSection;
  r.family = ini.GetString(QStringLiteral("Font"), s, r.family);
  r.bold = ini.GetBoolean(QStringLiteral("Bold"), s, r.bold);
  r.italic = ini.GetBoolean(QStringLiteral("Italic"), s, r.italic);
  r.size = std::clamp<int>(ini.GetLong(QStringLiteral("Size"), s, r.size), kMinPixelSize, kMaxPixelSize);
  r.ranges = ini.GetString(QStringLiteral("Ranges"), s, r.ranges);
  r.characters = ini.GetString(QStringLiteral("Characters"), s, r.characters);
  r.padding = std::clamp<int>(ini.GetLong(QStringLiteral("Padding"), s, r.padding), 0, 64);
  r.spacing = std::clamp<int>(ini.GetLong(QStringLiteral("Spacing"), s, r.spacing), 0, 64);
  r.pageWidth = std::clamp<int>(ini.GetLong(QStringLiteral("PageWidth"), s, r.pageWidth), 16, kMaxPageSide);
  r.pageHeight = std::clamp<int>(ini.GetLong(QStringLiteral("PageHeight"), s, r.pageHeight), 16, kMaxPageSide);
  r.powerOfTwo = ini.GetBoolean(QStringLiteral("PowerOfTwo"), s, r.powerOfTwo);
  r.antialias = std::clamp<int>(ini.GetLong(QStringLiteral("Antialias"), s, r.antialias), 0, 8);
  r.lightHinting = ini.GetBoolean(QStringLiteral("LightHinting"), s, r.lightHinting);
  r.distanceField = ini.GetBoolean(QStringLiteral("DistanceField"), s, r.distanceField);
  r.distanceRange = std::clamp(ini.GetDouble(QStringLiteral("DistanceRange"), s, r.distanceRange), 1.0, 64.0);
  r.kerning = ini.GetBoolean(QStringLiteral("Kerning"), s, r.kerning);
  return r;
}

void WriteAtlasRequest(clsINIFile& ini, const AtlasRequest& r) {
  const QString& s = kAtlasSection;
  ini.SetValue(QStringLiteral("Font"), s, r.family);
  ini.SetValue(QStringLiteral("Bold"), s, r.bold);
  ini.SetValue(QStringLiteral("Italic"), s, r.italic);
  ini.SetValue(QStringLiteral("Size"), s, r.size);
  ini.SetValue(QStringLiteral("Ranges"), s, r.ranges);
  ini.SetValue(QStringLiteral("Characters"), s, r.characters);
  ini.SetValue(QStringLiteral("Padding"), s, r.padding);
  ini.SetValue(QStringLiteral("Spacing"), s, r.spacing);
  ini.SetValue(QStringLiteral("PageWidth"), s, r.pageWidth);
  ini.SetValue(QStringLiteral("PageHeight"), s, r.pageHeight);
  ini.SetValue(QStringLiteral("PowerOfTwo"), s, r.powerOfTwo);
  ini.SetValue(QStringLiteral("Antialias"), s, r.antialias);
  ini.SetValue(QStringLiteral("LightHinting"), s, r.lightHinting);
  ini.SetValue(QStringLiteral("DistanceField"), s, r.distanceField);
  ini.SetValue(QStringLiteral("DistanceRange"), s, r.distanceRange);
  ini.SetValue(QStringLiteral("Kerning"), s, r.kerning);
}

}  // namespace runefold::atlas
