/*
 * Implements clsINIFile by reloading the whole settings file through IniDocument on every read and
 * write, so nothing is cached between calls. Reads run CheckProperties, then ReadText, then number
 * parsing. Writes load, change and save the file, keeping the save's result in lastWriteError_.
 * The current section is shared state: GetString and SetValue change it, while the other methods
 * use a section argument for that call only.
 */
#include "ini_file.h"

#include "file_paths.h"
#include "ini_document.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>

namespace runefold {

clsINIFile::clsINIFile() : filename_(DefaultIniFilename()) {}

void clsINIFile::SetFilename(const QString& name) {
  QString expanded = name;
  // Tokens are replaced in this order and only in exact case; "%windows%" stays as typed.
  expanded.replace(QStringLiteral("%WINDOWS%"), WindowsFolder(), Qt::CaseSensitive);
  expanded.replace(QStringLiteral("%WINSYS%"), SystemFolder(), Qt::CaseSensitive);
  expanded.replace(QStringLiteral("%APPPATH%"), ProgramFolder(), Qt::CaseSensitive);
  filename_ = expanded;
}

// The order of the checks decides which message is thrown; a non-empty section argument satisfies
// the section check.
void clsINIFile::CheckProperties(const QString& sectionArgument) const {
  if (filename_.isEmpty() && section_.isEmpty())
    throw IniError(QStringLiteral(
        "Filename and Section properties must be set before using use the CINIfile class"));
  if (filename_.isEmpty())
    throw IniError(QStringLiteral("Filename property must be set before using CINIFile class"));
  if (section_.isEmpty() && sectionArgument.isEmpty())
    throw IniError(QStringLiteral("Section property must be set before using CINIFile class"));
}

QString clsINIFile::SectionFor(const QString& sectionArgument) const {
  return sectionArgument.isEmpty() ? section_ : sectionArgument;
}

QString clsINIFile::ReadText(const QString& section, const QString& key,
                             const QString& fallback) const {
  const auto value = IniDocument::Load(filename_).Value(section, key);
  // The fallback is also cut to kMaxValueChars.
  return (value ? *value : fallback).left(kMaxValueChars);
}

QString clsINIFile::GetString(const QString& key, const QString& section, const QString& fallback) {
  // A given section becomes current for later calls too; without one, the current section must
  // already be set.
  if (!section.isEmpty()) section_ = section;
  CheckProperties({});
  return ReadText(section_, key, fallback);
}

QVariant clsINIFile::GetValue(const QString& key, const QString& section) {
  try {
    CheckProperties(section);
  } catch (const IniError&) {
    return {};
  }
  return ReadText(SectionFor(section), key, QString());
}

double clsINIFile::ReadNumber(const QString& key, const QString& section, double fallback) {
  CheckProperties(section);
  // The fallback goes through text and back, so it is parsed like a stored value: 1.5 becomes
  // "1.5", then 1.5.
  return LeadingNumber(ReadText(SectionFor(section), key, NumberText(fallback)));
}

std::int32_t clsINIFile::GetLong(const QString& key, const QString& section, std::int32_t fallback) {
  // Rounding takes halves to even and clamps to range, so 2.5 reads as 2.
  return RoundToInt32(ReadNumber(key, section, fallback));
}

std::int16_t clsINIFile::GetInteger(const QString& key, const QString& section, std::int16_t fallback) {
  return RoundToInt16(ReadNumber(key, section, fallback));
}

double clsINIFile::GetDouble(const QString& key, const QString& section, double fallback) {
  return ReadNumber(key, section, fallback);
}

float clsINIFile::GetSingle(const QString& key, const QString& section, float fallback) {
  CheckProperties(section);
  // Same as ReadNumber, but the fallback is formatted as a float.
  return static_cast<float>(LeadingNumber(ReadText(SectionFor(section), key, NumberText(fallback))));
}

bool clsINIFile::GetBoolean(const QString& key, const QString& section, bool fallback) {
  // A fallback of true is written as -1; any non-zero stored number, such as "1", reads as true.
  return ReadNumber(key, section, fallback ? -1.0 : 0.0) != 0.0;
}

std::int64_t clsINIFile::GetCurrency(const QString& key, const QString& section) {
  const double v = ReadNumber(key, section, 0.0) * 10000.0;
  if (std::isnan(v)) return 0;
  // Beyond the fixed-point range the value is clamped rather than wrapped.
  constexpr double kLimit = 9.2e18;
  return static_cast<std::int64_t>(RoundHalfEven(std::clamp(v, -kLimit, kLimit)));
}

QString clsINIFile::ValueText(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Float:
      return NumberText(value.toFloat());
    case QMetaType::Double:
      return NumberText(value.toDouble());
    default:
      return value.toString();
  }
}

void clsINIFile::SetValue(const QString& key, const QVariant& a, const QVariant& b) {
  // A missing or empty-string b selects the two-argument form; otherwise a names the section,
  // which becomes current.
  const bool bEmpty = !b.isValid() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
  QVariant value = a;
  if (!bEmpty) {
    section_ = a.toString();
    value = b;
  }
  CheckProperties({});
  IniDocument doc = IniDocument::Load(filename_);
  doc.SetValue(section_, key, ValueText(value));
  // Success stores an empty result, which clears an earlier error.
  lastWriteError_ = doc.Save(filename_);
}

void clsINIFile::DeleteKey(const QString& key, const QString& section) {
  CheckProperties(section);
  // The check passes on the current section, but deleting needs an explicit section and key;
  // without them nothing is written.
  if (section.isEmpty() || key.isEmpty()) return;
  IniDocument doc = IniDocument::Load(filename_);
  doc.RemoveKey(section, key);
  lastWriteError_ = doc.Save(filename_);
}

void clsINIFile::DeleteSection(const QString& section) {
  CheckProperties(section);
  // An empty section argument passes the check when a current section is set, yet nothing is
  // removed.
  if (section.isEmpty()) return;
  IniDocument doc = IniDocument::Load(filename_);
  doc.RemoveSection(section);
  lastWriteError_ = doc.Save(filename_);
}

}  // namespace runefold
