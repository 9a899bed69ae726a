// OutputFile on POSIX systems.
#include "output_file.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <memory>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runefold {
namespace {

int pipeWaiters = 0;

QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Follows a chain of symbolic links that ends in a name that does not exist yet (a link to a
// file still to be made), so the new file is made where the link points. False with errno set.
bool FollowDanglingLinks(QByteArray& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    QByteArray link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.constData(), link.data(), static_cast<std::size_t>(link.size()));
    if (n < 0) return false;
    link.truncate(n);
    if (!link.startsWith('/')) link.prepend(FolderOf(path) + '/');
    path = link;
  }
  errno = ELOOP;
  return false;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// write() without the process-ending SIGPIPE when the reader of a pipe has gone: the signal is
// held back on this thread and taken away again, so the caller sees EPIPE (on the next write when
// this one still got some bytes through, which raises the signal too).
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipeOnly;
  sigset_t previous;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  const ssize_t n = ::write(fd, data, size);
  const int error = errno;
  sigset_t pending;
  if (!sigismember(&previous, SIGPIPE) && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
    const timespec noWait{};
    while (sigtimedwait(&pipeOnly, nullptr, &noWait) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return n;
}

}  // namespace

WaitForPipeReaders::WaitForPipeReaders() { ++pipeWaiters; }
WaitForPipeReaders::~WaitForPipeReaders() { --pipeWaiters; }
bool WaitForPipeReaders::Active() { return pipeWaiters > 0; }

OutputFile::OutputFile(const QString& path) : path_(path) {}

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Abandon() {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
  fd_ = -1;
  if (!temporary_.isEmpty()) ::unlink(temporary_.constData());
  temporary_.clear();
}

bool OutputFile::Fail(int systemError) { return Fail(SystemWriteError(systemError, path_)); }

bool OutputFile::Fail(const WriteError& error) {
  error_ = error;
  failed_ = true;
  Abandon();
  return false;
}

bool OutputFile::Open() {
  if (path_ == QStringLiteral("-")) return UseInPlace(STDOUT_FILENO, false);
  QByteArray native = QFile::encodeName(path_);
  if (native.isEmpty()) return Fail(ENOENT);

  struct stat st {};
  if (::stat(native.constData(), &st) != 0) {
    if (errno != ENOENT) return Fail(errno);
    if (!FollowDanglingLinks(native)) return Fail(errno);
    return OpenReplacement(native, false, 0, 0);
  }
  if (S_ISFIFO(st.st_mode)) return OpenInPlace(native, O_WRONLY, true);
  if (S_ISCHR(st.st_mode)) return OpenInPlace(native, O_WRONLY, false);
  if (S_ISDIR(st.st_mode)) return Fail(RefusedWriteError(path_, QStringLiteral("it is a folder")));
  if (S_ISBLK(st.st_mode)) return Fail(RefusedWriteError(path_, QStringLiteral("it is a disk device, not a file")));
  if (S_ISSOCK(st.st_mode)) return Fail(RefusedWriteError(path_, QStringLiteral("it is a socket, not a file")));
  if (!S_ISREG(st.st_mode)) return Fail(RefusedWriteError(path_, QStringLiteral("it is not a file")));

  // A read-only file is left alone, as it would be by a program writing it in place.
  if (::access(native.constData(), W_OK) != 0) return Fail(errno);
  if (st.st_nlink > 1 || st.st_uid != ::geteuid()) return OpenInPlace(native, O_WRONLY | O_TRUNC, false);
  char resolved[PATH_MAX];
  if (!::realpath(native.constData(), resolved)) return Fail(errno);
  return OpenReplacement(QByteArray(resolved), true, st.st_mode & 07777, st.st_gid);
}

bool OutputFile::OpenInPlace(const QByteArray& target, int flags, bool pipe) {
  flags |= O_CLOEXEC | O_NOCTTY;
  if (pipe) {
    // Without a reader, a plain open would wait for one for ever.
    fd_ = ::open(target.constData(), flags | O_NONBLOCK);
    if (fd_ < 0 && errno == ENXIO) {
      if (!WaitForPipeReaders::Active())
        return Fail(RefusedWriteError(path_, QStringLiteral("no program is reading from this pipe")));
      do {
        fd_ = ::open(target.constData(), flags);
      } while (fd_ < 0 && errno == EINTR);
    }
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  } else {
    fd_ = ::open(target.constData(), flags);
  }
  if (fd_ < 0) return Fail(errno);
  target_ = target;
  return UseInPlace(fd_, true);
}

bool OutputFile::UseInPlace(int fd, bool owned) {
  fd_ = fd;
  ownsFd_ = owned;
  inPlace_ = true;
  struct stat st {};
  stream_ = ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode);
  return true;
}

bool OutputFile::OpenReplacement(const QByteArray& target, bool exists, unsigned mode, unsigned group) {
  const QByteArray folder = FolderOf(target);
  const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
  // Hidden, beside the target (so the final rename stays on one file system), and short enough
  // for any file name length the target may have.
  QByteArray pattern = folder + "/." + name.left(NAME_MAX - 16) + ".XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    // A writable file in a folder that is not: it can only be written where it is.
    if (exists && (error == EACCES || error == EPERM || error == EROFS) && ::access(target.constData(), W_OK) == 0)
      return OpenInPlace(target, O_WRONLY | O_TRUNC, false);
    return Fail(error);
  }
  ownsFd_ = true;
  temporary_ = pattern;
  target_ = target;
  // The new file gets the old one's permissions and group, or the usual ones for a new file.
  ::fchmod(fd_, exists ? static_cast<mode_t>(mode) : (0666 & ~CurrentUmask()));
  if (exists) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_gid != group && ::fchown(fd_, static_cast<uid_t>(-1), group) != 0) {
      // Not a member of the old group: the file keeps the user's group, as a new file would.
    }
  }
  return true;
}

bool OutputFile::Write(const char* data, qint64 size) {
  if (failed_ || fd_ < 0) return false;
  while (size > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<qint64>(size, qint64{1} << 30));
    const ssize_t n = stream_ ? WriteWithoutSigpipe(fd_, data, chunk) : ::write(fd_, data, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    data += n;
    size -= n;
  }
  return true;
}

bool OutputFile::Commit() { return Finish() && Publish(); }

bool OutputFile::Finish() {
  if (failed_ || finished_ || fd_ < 0) return false;
  finished_ = true;
  if (!temporary_.isEmpty()) {
    // On the disk before it takes the old file's place, so a crash leaves one or the other.
    if (::fdatasync(fd_) != 0 && errno != EINVAL) return Fail(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && errno != EINTR) return Fail(errno);
    return true;
  }
  if (ownsFd_) {
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && errno != EINTR) return Fail(errno);
  }
  fd_ = -1;
  return true;
}

bool OutputFile::Publish() {
  if (failed_ || !finished_) return false;
  if (temporary_.isEmpty()) return true;
  if (::rename(temporary_.constData(), target_.constData()) != 0) return Fail(errno);
  temporary_.clear();
  return true;
}

std::optional<WriteError> WriteWholeFile(const QString& path, QByteArrayView bytes) {
  OutputFile file(path);
  if (file.Open() && file.Write(bytes.data(), bytes.size()) && file.Commit()) return std::nullopt;
  return file.Error();
}

bool IsStreamPath(const QString& path) {
  if (path == QStringLiteral("-")) return true;
  struct stat st {};
  const QByteArray native = QFile::encodeName(path);
  return !native.isEmpty() && ::stat(native.constData(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

std::optional<WriteError> WriteFileSet(const std::vector<FileContent>& files) {
  std::vector<std::unique_ptr<OutputFile>> outputs;
  for (const FileContent& f : files) {
    outputs.push_back(std::make_unique<OutputFile>(f.path));
    if (!outputs.back()->Open()) return outputs.back()->Error();
  }
  // Replacements first: a full disk shows there, before anything reached a stream.
  for (bool inPlace : {false, true}) {
    for (std::size_t k = 0; k < files.size(); ++k) {
      OutputFile& out = *outputs[k];
      if (out.WritesInPlace() != inPlace) continue;
      if (!out.Write(files[k].bytes.constData(), files[k].bytes.size()) || !out.Finish()) return out.Error();
    }
  }
  for (const auto& out : outputs)
    if (!out->Publish()) return out->Error();  // the rest are abandoned by their destructors
  return std::nullopt;
}

}  // namespace runefold
