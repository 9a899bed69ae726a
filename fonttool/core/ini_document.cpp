#include "ini_document.h"

#include "ansi_text.h"

#include "output_file.h"

#include <QFile>
#include <QStringDecoder>

namespace runefold {
namespace {

// Settings files stay small; anything far larger is not one of ours and reads as empty.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

bool IsSectionHeader(QStringView line, QStringView* name) {
  const QStringView t = line.trimmed();
  if (!t.startsWith(u'[')) return false;
  const qsizetype close = t.indexOf(u']');
  if (close < 0) return false;
  if (name) *name = t.mid(1, close - 1).trimmed();
  return true;
}

// The key of a "key=value" line, or an empty view for lines that hold no key.
QStringView KeyOf(QStringView line) {
  const QStringView t = line.trimmed();
  if (t.isEmpty() || t.startsWith(u';')) return {};
  const qsizetype eq = t.indexOf(u'=');
  if (eq < 0) return t;  // a key without "=" still names itself, as the profile calls treat it
  return t.left(eq).trimmed();
}

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Files are written in UTF-8; one that is not valid UTF-8 was written in Windows-1252 (by the
// Windows version of the tool, or an older one) and is read as such.
QString SettingsText(QByteArrayView bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  return utf8.hasError() ? FromAnsi(bytes) : text;
}

}  // namespace

IniDocument IniDocument::Load(const QString& path) {
  IniDocument doc;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return doc;
  const QString text = SettingsText(file.readAll());
  doc.lines_ = text.split(u'\n');
  for (QString& line : doc.lines_) {
    if (line.endsWith(u'\r')) line.chop(1);
  }
  if (!doc.lines_.isEmpty() && doc.lines_.last().isEmpty()) doc.lines_.removeLast();
  return doc;
}

std::optional<WriteError> IniDocument::Save(const QString& path) const {
  QByteArray bytes;
  for (const QString& line : lines_) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  return WriteWholeFile(path, bytes);
}

std::optional<IniDocument::SectionRange> IniDocument::FindSection(QStringView section) const {
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    QStringView name;
    if (!IsSectionHeader(lines_[i], &name) || !SameName(name, section)) continue;
    SectionRange range{i, lines_.size()};
    for (qsizetype j = i + 1; j < lines_.size(); ++j) {
      if (IsSectionHeader(lines_[j], nullptr)) {
        range.end = j;
        break;
      }
    }
    return range;
  }
  return std::nullopt;
}

qsizetype IniDocument::FindKey(const SectionRange& range, QStringView key) const {
  for (qsizetype i = range.header + 1; i < range.end; ++i) {
    const QStringView k = KeyOf(lines_[i]);
    if (!k.isEmpty() && SameName(k, key)) return i;
  }
  return -1;
}

std::optional<QString> IniDocument::Value(QStringView section, QStringView key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  const qsizetype line = FindKey(*range, key);
  if (line < 0) return std::nullopt;
  const QString& text = lines_[line];
  const qsizetype eq = text.indexOf(u'=');
  if (eq < 0) return QString();
  QString value = text.mid(eq + 1).trimmed();
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front()) {
    value = value.mid(1, value.size() - 2);
  }
  return value;
}

void IniDocument::SetValue(QStringView section, QStringView key, QStringView value) {
  const QString line = key.toString() + u'=' + value.toString();
  auto range = FindSection(section);
  if (!range) {
    lines_.append(u'[' + section.toString() + u']');
    lines_.append(line);
    return;
  }
  const qsizetype at = FindKey(*range, key);
  if (at >= 0) {
    lines_[at] = line;
    return;
  }
  // Append after the section's last non-empty line, keeping blank separators where they were.
  qsizetype insert = range->end;
  while (insert > range->header + 1 && lines_[insert - 1].trimmed().isEmpty()) --insert;
  lines_.insert(insert, line);
}

void IniDocument::RemoveKey(QStringView section, QStringView key) {
  const auto range = FindSection(section);
  if (!range) return;
  const qsizetype at = FindKey(*range, key);
  if (at >= 0) lines_.removeAt(at);
}

void IniDocument::RemoveSection(QStringView section) {
  const auto range = FindSection(section);
  if (!range) return;
  lines_.remove(range->header, range->end - range->header);
}

}  // namespace runefold
