#pragma once
// OutputFile: where a save's bytes go, chosen by what the path names.
//
//  - A regular file the user owns, with no other names, or a new file: replaced safely. The bytes
//    go to a temporary file beside it, which takes the old file's place (and permissions) only
//    when everything was written and flushed, so a failed save keeps the old file.
//  - A named pipe, a terminal or another character device (/dev/null): written in place, as a
//    shell redirection would; replacing it would break it for every other program. A pipe that
//    no program reads fails at once, unless a WaitForPipeReaders object lives (the command-line
//    mode, where the reader of a pipeline may start after the writer).
//  - A regular file with more than one name (hard links), or one owned by someone else: written
//    through in place, so every name sees the new content and owner and permissions stay.
//  - A symbolic link: its target is written or replaced as above; the link stays.
//  - A read-only file is refused (permission denied), as an editor would; so are folders, block
//    devices (a disk) and sockets, with an error that says what the path is.
//  - The path "-" is standard output (the command-line mode's convention), written in place.
// Errors name the path and the system's reason (write_error.h). A reader that goes away in the
// middle is a write error, never a signal that ends the program.
//
// This is the one place of the Qt program that knows the system's file calls (POSIX). The Windows
// program has its own, smaller layer (fonttool/win32/win_files.h): the safe replacement through a
// temporary file and "-" as standard output; pipes, devices and linked files are not special
// there.
#include "write_error.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace runefold {

class OutputFile {
 public:
  explicit OutputFile(const QString& path);
  ~OutputFile();  // an unfinished save is abandoned: its temporary file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Each returns false on failure; Error() then says why. Nothing more is written after one.
  bool Open();
  bool Write(const char* data, qint64 size);
  bool Commit();  // Finish() and Publish()
  // A save in two steps, for sets of files that are kept all or not at all: Finish flushes and
  // closes the bytes (a replacement stays under its temporary name); Publish puts a finished
  // replacement in the old file's place.
  bool Finish();
  bool Publish();

  const WriteError& Error() const { return error_; }
  // True when the bytes go to the named file itself rather than to a replacement.
  bool WritesInPlace() const { return inPlace_; }

 private:
  bool Fail(int systemError);
  bool Fail(const WriteError& error);
  bool OpenInPlace(const QByteArray& target, int flags, bool pipe);
  bool UseInPlace(int fd, bool owned);
  bool OpenReplacement(const QByteArray& target, bool exists, unsigned mode, unsigned group);
  void Abandon();

  QString path_;
  int fd_ = -1;
  bool ownsFd_ = false;
  bool inPlace_ = false;
  bool stream_ = false;  // a pipe, device or standard output: no seeking, may raise SIGPIPE
  bool failed_ = false;
  bool finished_ = false;
  QByteArray target_;     // the file that gets the bytes in the end
  QByteArray temporary_;  // the replacement being written, empty when writing in place
  WriteError error_;
};

// While one of these lives, opening a pipe that nobody reads yet waits for a reader instead of
// failing. The command-line mode holds one; the window never does (it would hang).
class WaitForPipeReaders {
 public:
  WaitForPipeReaders();
  ~WaitForPipeReaders();
  WaitForPipeReaders(const WaitForPipeReaders&) = delete;
  WaitForPipeReaders& operator=(const WaitForPipeReaders&) = delete;
  static bool Active();
};

// Writes `bytes` to `path` through an OutputFile; the error, if any.
std::optional<WriteError> WriteWholeFile(const QString& path, QByteArrayView bytes);

// True for "-" and for paths naming a pipe or a character device: outputs written in place as a
// stream, beside which no other file belongs.
bool IsStreamPath(const QString& path);

// Writes a set of files, all or none: the replacements of plain files are written and flushed
// first, the outputs written in place (streams, files with several names) next, and only when
// every one succeeded do the replacements take their files' places. On an error every
// replacement is removed and the old files stay; what already went to an output written in
// place cannot be taken back.
struct FileContent {
  QString path;
  QByteArray bytes;
};
std::optional<WriteError> WriteFileSet(const std::vector<FileContent>& files);

}  // namespace runefold
