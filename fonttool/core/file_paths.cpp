#include "file_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace runefold {

bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.exists() && !info.isDir();
}

bool FolderExists(const QString& path) {
  if (path.isEmpty()) return false;
  return QFileInfo(AddBackslash(path)).isDir();
}

QString FolderOfPath(const QString& path) {
  const qsizetype cut = std::max({path.lastIndexOf(u':'), path.lastIndexOf(u'\\'),
                                  path.lastIndexOf(u'/')});
  return cut < 0 ? QString() : path.left(cut + 1);
}

QString AddBackslash(const QString& text) {
  if (text.endsWith(u'\\') || text.endsWith(u'/')) return text;
  return text + u'/';
}

QString WindowsFolder() { return QDir::homePath(); }

QString SystemFolder() { return QStringLiteral("/usr/lib"); }

QString ProgramFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

QString DefaultIniFilename() {
  QString base = QStringLiteral("Runefold");
  if (QCoreApplication::instance()) base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  return AddBackslash(ProgramFolder()) + base + QStringLiteral(".INI");
}

}  // namespace runefold
