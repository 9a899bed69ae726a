#pragma once
// The settings file's text (ini_text.h) read from and written to a file, for Qt text. A missing
// or unreadable file reads as an empty one.
//
// Text is written in UTF-8, so any folder name survives; a file that is not valid UTF-8 was
// written in Windows-1252 and is read as such.
//
// Writes go through OutputFile (output_file.h): a plain file is replaced through a temporary
// file, so a crash never leaves half a settings file behind, and a linked settings file stays
// linked.
#include "ini_text.h"
#include "write_error.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace runefold {

class IniDocument {
 public:
  // Loads the file; a file that cannot be read gives an empty document.
  static IniDocument Load(const QString& path);
  // Writes the document (see above); the error, if any.
  std::optional<WriteError> Save(const QString& path) const;

  std::optional<QString> Value(QStringView section, QStringView key) const;
  void SetValue(QStringView section, QStringView key, QStringView value);
  void RemoveKey(QStringView section, QStringView key);
  void RemoveSection(QStringView section);

  QStringList Lines() const;

 private:
  IniText text_;
};

}  // namespace runefold
