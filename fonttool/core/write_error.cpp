#include "write_error.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace runefold {
namespace {

QString CannotSave(const QString& path, const QString& reason) {
  return QStringLiteral("Cannot save '") + path + QStringLiteral("': ") + reason;
}

}  // namespace

WriteError SystemWriteError(int systemError, const QString& path) {
  int number = 75;
  switch (systemError) {
    case ENOENT:
    case ENOTDIR:
      number = 76;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      number = 70;
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      number = 61;
      break;
    case EIO:
      number = 57;
      break;
    default:
      break;
  }
  return {number, CannotSave(path, QString::fromLocal8Bit(std::strerror(systemError)))};
}

WriteError RefusedWriteError(const QString& path, const QString& reason) {
  return {75, CannotSave(path, reason)};
}

WriteError FileWriteError(const QFileDevice& file, const QString& path) {
  if (!QFileInfo(path).absoluteDir().exists()) return {76, CannotSave(path, QStringLiteral("the folder does not exist"))};
  switch (file.error()) {
    case QFileDevice::PermissionsError:
      return {70, CannotSave(path, file.errorString())};
    case QFileDevice::ResourceError:
      return {61, CannotSave(path, file.errorString())};
    case QFileDevice::WriteError:
      return {57, CannotSave(path, file.errorString())};
    default:
      return {75, CannotSave(path, file.errorString())};
  }
}

}  // namespace runefold
