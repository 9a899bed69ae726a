#pragma once
// The project's own INI reader and writer with the behaviour of the Windows profile calls:
// section and key names compare without case, a value is the text after the first "=" with the
// surrounding blanks (and one pair of enclosing quotes) removed, a missing or unreadable file reads
// as an empty one.
//
// Text is written in UTF-8, so any folder name survives; a file that is not valid UTF-8 was
// written in Windows-1252 (an older settings file, or the Windows tool) and is read as such. A
// Windows port writes that code page instead.
//
// Writes keep every other line of the file as it was and go through OutputFile (output_file.h):
// a plain file is replaced through a temporary file, so a crash never leaves half a settings file
// behind, and a linked settings file stays linked.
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
  // Replaces the key's line in place, or appends the key at the end of its section, or appends
  // the section at the end of the file.
  void SetValue(QStringView section, QStringView key, QStringView value);
  void RemoveKey(QStringView section, QStringView key);
  void RemoveSection(QStringView section);

  const QStringList& Lines() const { return lines_; }

 private:
  struct SectionRange {
    qsizetype header = -1;  // line of "[name]"
    qsizetype end = 0;      // one past the section's last line
  };
  std::optional<SectionRange> FindSection(QStringView section) const;
  qsizetype FindKey(const SectionRange& range, QStringView key) const;

  QStringList lines_;
};

}  // namespace runefold
