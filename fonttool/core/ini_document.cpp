/*
 * Adapts IniText, which works on UTF-8 std::string, to Qt strings and to files. Load reads and
 * parses the whole file, and Save serializes the text and hands the bytes to WriteWholeFile. The
 * accessors convert section, key and value through UTF-8 on every call.
 */
#include "ini_document.h"

#include "output_file.h"

#include <QFile>

namespace runefold {
namespace {

// Settings files stay small; anything far larger is not one of ours and reads as empty.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// Every section, key and value crosses into IniText as UTF-8 bytes.
std::string Utf8(QStringView text) { return text.toUtf8().toStdString(); }

}  // namespace

IniDocument IniDocument::Load(const QString& path) {
  IniDocument doc;
  QFile file(path);
  // The size is checked before readAll, so an oversized file is never read into memory and simply
  // gives an empty document.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return doc;
  const QByteArray bytes = file.readAll();
  doc.text_ = IniText::Parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return doc;
}

std::optional<WriteError> IniDocument::Save(const QString& path) const {
  const std::string bytes = text_.Serialize();
  // Any error from the write is returned as it is; on error the document itself is left unchanged.
  return WriteWholeFile(path, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::optional<QString> IniDocument::Value(QStringView section, QStringView key) const {
  const auto value = text_.Value(Utf8(section), Utf8(key));
  if (!value) return std::nullopt;
  // The stored bytes are taken as UTF-8 again.
  return QString::fromStdString(*value);
}

void IniDocument::SetValue(QStringView section, QStringView key, QStringView value) {
  text_.SetValue(Utf8(section), Utf8(key), Utf8(value));
}

void IniDocument::RemoveKey(QStringView section, QStringView key) { text_.RemoveKey(Utf8(section), Utf8(key)); }

void IniDocument::RemoveSection(QStringView section) { text_.RemoveSection(Utf8(section)); }

QStringList IniDocument::Lines() const {
  QStringList lines;
  for (const std::string& line : text_.Lines()) lines.append(QString::fromStdString(line));
  return lines;
}

}  // namespace runefold
