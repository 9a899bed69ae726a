#include "core/platform_files.h"

#include <unistd.h>

#include <QByteArray>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>

namespace zarnx {

bool ReplaceFileWhole(const std::filesystem::path& path, std::string_view text) {
  QSaveFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.data(), static_cast<qint64>(text.size()));
  return file.commit();
}

bool FolderWritable(const std::filesystem::path& folder) {
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path UserConfigFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
}

std::filesystem::path UserCacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString();
}

}  // namespace zarnx
