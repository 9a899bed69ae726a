#include "settings_file.h"

#include "file_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace runefold {

bool IsWritable(const QString& path) {
  return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

QString ChooseSettingsFile(const QString& besideProgram, const QString& userFile,
                           const WritableCheck& writable) {
  const QFileInfo beside(besideProgram);
  const bool usable = !beside.isDir() && (beside.exists() ? writable(besideProgram)
                                                          : writable(beside.absolutePath()));
  if (usable) return besideProgram;
  if (!QFileInfo::exists(userFile) && beside.isFile()) {
    // The defaults next to the program become the user's own settings, read once.
    QDir().mkpath(QFileInfo(userFile).absolutePath());
    if (!QFile::copy(besideProgram, userFile)) return besideProgram;
    QFile::setPermissions(userFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  }
  return userFile;
}

QString UserSettingsFilename() {
  QString base = QStringLiteral("Runefold");
  if (QCoreApplication::instance()) base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Runefold/") +
         base + QStringLiteral(".INI");
}

clsINIFile& SettingsFile() {
  static clsINIFile file = [] {
    clsINIFile f;
    f.SetFilename(ChooseSettingsFile(DefaultIniFilename(), UserSettingsFilename()));
    f.SetSection(kSettingsSection);
    return f;
  }();
  return file;
}

}  // namespace runefold
