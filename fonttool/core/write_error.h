#pragma once
// The error a file writer reports: a number and a description in the manner of the tool's other
// messages ("Error #" + number ...). The numbers are the classic run-time file error numbers
// (76 path not found, 70 permission denied, 61 disk full, 57 device I/O error, 75 path/file
// access error); the description names the file and gives the system's own reason, for example
// "Cannot save '/srv/fonts/sheet.tga': Read-only file system".
#include <QFileDevice>
#include <QString>

namespace runefold {

struct WriteError {
  int number = 0;
  QString description;
};

// The error of a failed system call (an errno value) while saving `path`.
WriteError SystemWriteError(int systemError, const QString& path);
// A save refused before anything was written: `reason` says what the path is.
WriteError RefusedWriteError(const QString& path, const QString& reason);
// The error of a failed open, write or commit of `file` that was to be written at `path`.
WriteError FileWriteError(const QFileDevice& file, const QString& path);

}  // namespace runefold
