#include "atlas_request.h"

#include "char_set.h"
#include "font_families.h"

namespace runefold::atlas {

std::optional<FontFile> ResolveFamily(const QString& wanted, bool bold, bool italic, QString& error) {
  const QStringList families = InstalledFontFamilies();
  const int found = FindItemStartingWith(families, wanted);
  if (found < 0) {
    error = QStringLiteral("Font \"%1\" is not installed.").arg(wanted);
    return std::nullopt;
  }
  // Qt marks a family that several foundries provide as "Family [Foundry]".
  QString family = families[found];
  if (const qsizetype bracket = family.indexOf(QStringLiteral(" [")); bracket > 0) family.truncate(bracket);
  std::optional<FontFile> file = FindFontFile(family.toStdString(), bold, italic);
  if (!file) error = QStringLiteral("No font file found for \"%1\".").arg(family);
  return file;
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

}  // namespace runefold::atlas
