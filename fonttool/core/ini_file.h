#pragma once
// clsINIFile: the tool's settings file access. Remembers a file name and a current section,
// expands the folder tokens "%WINDOWS%", "%WINSYS%" and "%APPPATH%" (exact case) in file names,
// converts values from and to text, and checks that it has a file and a section before every
// access (IniError otherwise). Reads of a missing file or key give the defaults; failed writes
// raise no error, as with the system's profile calls, but the last one's error is kept
// (LastWriteError) so the program can tell the user that settings are not being saved.
//
// Values are cut to 254 characters on reading. Numbers are written in the shortest decimal form
// with "." (locale-free) and read back by their leading number; integer getters round halves to
// the even neighbour and clamp to their range (a stored 99999 reads as 32767 through GetInteger).
// A boolean given to SetValue is written as -1 or 0, the program's own convention.
#include "write_error.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <exception>
#include <optional>

namespace runefold {

struct IniError : std::exception {
  static constexpr std::int32_t kNumber = -2147221504;  // 0x80040000
  IniError(QString text) : description(std::move(text)) {}
  const char* what() const noexcept override { return "CINIFile"; }

  std::int32_t number = kNumber;
  QString source = QStringLiteral("CINIFile");
  QString description;
};

class clsINIFile {
 public:
  static constexpr int kMaxValueChars = 254;

  clsINIFile();

  QString Filename() const { return filename_; }
  void SetFilename(const QString& name);
  QString Section() const { return section_; }
  void SetSection(const QString& section) { section_ = section; }

  QString GetString(const QString& key, const QString& section, const QString& fallback);
  QVariant GetValue(const QString& key, const QString& section = {});
  std::int32_t GetLong(const QString& key, const QString& section, std::int32_t fallback);
  std::int16_t GetInteger(const QString& key, const QString& section, std::int16_t fallback);
  double GetDouble(const QString& key, const QString& section, double fallback);
  float GetSingle(const QString& key, const QString& section, float fallback);
  bool GetBoolean(const QString& key, const QString& section, bool fallback);
  // Fixed point with four decimals, as ten-thousandths (12.3456 -> 123456); 0 when missing.
  std::int64_t GetCurrency(const QString& key, const QString& section = {});

  // SetValue(key, value) writes into the current section; SetValue(key, section, value) makes
  // the section current first.
  void SetValue(const QString& key, const QVariant& a, const QVariant& b = {});
  void SaveSetting(const QString& key, const QVariant& a, const QVariant& b = {}) { SetValue(key, a, b); }
  void DeleteKey(const QString& key, const QString& section);
  void DeleteSection(const QString& section);

  // Text form of a value as SetValue writes it.
  static QString ValueText(const QVariant& value);

  // The error of the last write, delete or set; empty when it succeeded.
  const std::optional<WriteError>& LastWriteError() const { return lastWriteError_; }

 private:
  void CheckProperties(const QString& sectionArgument) const;
  QString SectionFor(const QString& sectionArgument) const;
  QString ReadText(const QString& section, const QString& key, const QString& fallback) const;
  double ReadNumber(const QString& key, const QString& section, double fallback);

  QString filename_;
  QString section_;
  std::optional<WriteError> lastWriteError_;
};

}  // namespace runefold
