// Saving onto every kind of thing a path can name: plain files are replaced safely, pipes,
// devices and linked files are written where they are, and what cannot hold a file is refused.
#include "metrics_writers.h"
#include "output_file.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

namespace runefold {
namespace {

using test::ReadAll;

const QByteArray kContent = QByteArrayLiteral("new content\n");

struct stat StatOf(const QString& path, bool followLinks = true) {
  struct stat st {};
  const QByteArray native = QFile::encodeName(path);
  EXPECT_EQ(followLinks ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st), 0) << path.toStdString();
  return st;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

bool IsRoot() { return ::geteuid() == 0; }

// Reads everything a writer sends into a named pipe, on its own thread.
class PipeReader {
 public:
  explicit PipeReader(const QString& fifo) : path_(QFile::encodeName(fifo)) {
    thread_ = std::thread([this] {
      const int fd = ::open(path_.constData(), O_RDONLY);
      if (fd < 0) return;
      char buffer[4096];
      ssize_t n = 0;
      while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes_.append(buffer, n);
      ::close(fd);
    });
  }
  QByteArray Finish() {
    thread_.join();
    return bytes_;
  }

 private:
  QByteArray path_;
  QByteArray bytes_;
  std::thread thread_;
};

struct TargetCase {
  const char* name;
  std::function<QString(QDir&)> make;  // makes the target; returns the path to save to
  std::function<void(QDir&, const QString&)> check;
};

class OutputFileTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(OutputFileTargets, SavedAsTheKindOfTargetRequires) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  QDir dir(tmp.path());
  const TargetCase& c = GetParam();
  const QString path = c.make(dir);
  const auto error = WriteWholeFile(path, kContent);
  ASSERT_FALSE(error.has_value()) << error->description.toStdString();
  c.check(dir, path);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OutputFileTargets,
    ::testing::Values(
        TargetCase{"NewFile",
                   [](QDir& d) { return d.filePath(QStringLiteral("new.dat")); },
                   [](QDir& d, const QString& p) {
                     EXPECT_EQ(ReadAll(p), kContent);
                     EXPECT_EQ(StatOf(p).st_mode & 0777, 0666 & ~[] { const mode_t m = ::umask(0); ::umask(m); return m; }());
                     EXPECT_EQ(d.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("new.dat")}) << "no temporary file stays";
                   }},
        TargetCase{"OwnPlainFileIsReplacedKeepingItsPermissions",
                   [](QDir& d) {
                     const QString p = d.filePath(QStringLiteral("old.dat"));
                     WriteFile(p, "old content, longer than the new one\n");
                     ::chmod(QFile::encodeName(p).constData(), 0640);
                     return p;
                   },
                   [](QDir&, const QString& p) {
                     EXPECT_EQ(ReadAll(p), kContent);
                     EXPECT_EQ(StatOf(p).st_mode & 0777, 0640u);
                   }},
        TargetCase{"HardLinkedFileIsWrittenThroughNotSplit",
                   [](QDir& d) {
                     const QString a = d.filePath(QStringLiteral("a.dat"));
                     WriteFile(a, "old content, longer than the new one\n");
                     EXPECT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(d.filePath(QStringLiteral("b.dat"))).constData()), 0);
                     return d.filePath(QStringLiteral("b.dat"));
                   },
                   [](QDir& d, const QString& p) {
                     const QString a = d.filePath(QStringLiteral("a.dat"));
                     EXPECT_EQ(ReadAll(a), kContent) << "the other name sees the new content";
                     EXPECT_EQ(StatOf(a).st_ino, StatOf(p).st_ino);
                     EXPECT_EQ(StatOf(p).st_nlink, 2u);
                   }},
        TargetCase{"SymbolicLinkKeepsPointingAtTheNewFile",
                   [](QDir& d) {
                     WriteFile(d.filePath(QStringLiteral("real.dat")), "old\n");
                     EXPECT_TRUE(QFile::link(QStringLiteral("real.dat"), d.filePath(QStringLiteral("link.dat"))));
                     return d.filePath(QStringLiteral("link.dat"));
                   },
                   [](QDir& d, const QString& p) {
                     EXPECT_TRUE(S_ISLNK(StatOf(p, false).st_mode));
                     EXPECT_EQ(ReadAll(d.filePath(QStringLiteral("real.dat"))), kContent);
                   }},
        TargetCase{"DanglingLinkMakesItsTarget",
                   [](QDir& d) {
                     EXPECT_TRUE(QFile::link(QStringLiteral("later.dat"), d.filePath(QStringLiteral("link.dat"))));
                     return d.filePath(QStringLiteral("link.dat"));
                   },
                   [](QDir& d, const QString& p) {
                     EXPECT_TRUE(S_ISLNK(StatOf(p, false).st_mode));
                     EXPECT_EQ(ReadAll(d.filePath(QStringLiteral("later.dat"))), kContent);
                   }},
        TargetCase{"CharacterDeviceStaysADevice",
                   [](QDir& d) {
                     // As root a private node of the null device, so a fault cannot touch /dev.
                     if (!IsRoot()) return QStringLiteral("/dev/null");
                     const QString p = d.filePath(QStringLiteral("null"));
                     EXPECT_EQ(::mknod(QFile::encodeName(p).constData(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
                     return p;
                   },
                   [](QDir&, const QString& p) {
                     const struct stat st = StatOf(p);
                     EXPECT_TRUE(S_ISCHR(st.st_mode));
                     EXPECT_EQ(st.st_rdev, makedev(1, 3));
                   }}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

TEST(OutputFileTargetsOwnedByOthers, WrittenInPlaceSoTheOwnerStays) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to give a file to another user";
  QTemporaryDir tmp;
  const QString p = tmp.filePath(QStringLiteral("theirs.dat"));
  WriteFile(p, "old\n");
  ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
  const ino_t inode = StatOf(p).st_ino;
  ASSERT_FALSE(WriteWholeFile(p, kContent).has_value());
  EXPECT_EQ(ReadAll(p), kContent);
  EXPECT_EQ(StatOf(p).st_uid, 65534u);
  EXPECT_EQ(StatOf(p).st_ino, inode);
}

TEST(OutputFilePipes, AReaderGetsEveryByteAndThePipeStays) {
  QTemporaryDir tmp;
  const QString fifo = tmp.filePath(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  PipeReader reader(fifo);
  std::optional<WriteError> error;
  {
    const WaitForPipeReaders wait;  // the reader thread may open its end a little later
    error = SaveFontMetrics(MetricsFormat::Bytes, SheetTables{}, fifo);
  }
  EXPECT_FALSE(error.has_value());
  EXPECT_EQ(reader.Finish(), QByteArray(256, '\0'));
  EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
}

TEST(OutputFilePipes, APipeWithoutReaderFailsAtOnceUnlessWaitingIsAllowed) {
  QTemporaryDir tmp;
  const QString fifo = tmp.filePath(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const auto error = WriteWholeFile(fifo, kContent);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 75);
  EXPECT_EQ(error->description, QStringLiteral("Cannot save '") + fifo + QStringLiteral("': no program is reading from this pipe"));
  EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
}

TEST(OutputFilePipes, AReaderLeavingEarlyIsAWriteErrorNotASignal) {
  QTemporaryDir tmp;
  const QString fifo = tmp.filePath(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  std::thread reader([&] {
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY);
    char byte = 0;
    if (fd >= 0 && ::read(fd, &byte, 1) >= 0) ::close(fd);  // one byte, then gone
  });
  std::optional<WriteError> error;
  {
    const WaitForPipeReaders wait;
    error = WriteWholeFile(fifo, QByteArray(4 << 20, 'x'));  // far more than a pipe holds
  }
  reader.join();
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->description.endsWith(QString::fromLocal8Bit(std::strerror(EPIPE)))) << error->description.toStdString();
}

TEST(OutputFileRefusals, WhatCannotHoldAFileIsRefusedAndLeftAlone) {
  QTemporaryDir tmp;
  QDir dir(tmp.path());
  ASSERT_TRUE(dir.mkdir(QStringLiteral("folder.tga")));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray socketPath = QFile::encodeName(dir.filePath(QStringLiteral("socket")));
  ASSERT_LT(static_cast<std::size_t>(socketPath.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.constData(), static_cast<std::size_t>(socketPath.size()));
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const struct { QString path; const char* reason; } cases[] = {
      {dir.filePath(QStringLiteral("folder.tga")), "it is a folder"},
      {dir.filePath(QStringLiteral("socket")), "it is a socket, not a file"}};
  for (const auto& c : cases) {
    const auto error = WriteWholeFile(c.path, kContent);
    ASSERT_TRUE(error.has_value()) << c.reason;
    EXPECT_EQ(error->number, 75);
    EXPECT_EQ(error->description, QStringLiteral("Cannot save '") + c.path + QStringLiteral("': ") + QString::fromLatin1(c.reason));
  }
  EXPECT_TRUE(QFileInfo(cases[0].path).isDir());
  EXPECT_TRUE(S_ISSOCK(StatOf(cases[1].path).st_mode));
  ::close(sock);

  if (IsRoot()) {  // a private block device node: refused before it is ever opened
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_EQ(::mknod(QFile::encodeName(disk).constData(), S_IFBLK | 0600, makedev(7, 200)), 0);
    const auto error = WriteWholeFile(disk, kContent);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->description.endsWith(QStringLiteral("it is a disk device, not a file")));
    EXPECT_TRUE(S_ISBLK(StatOf(disk).st_mode));
  }
}

TEST(OutputFileErrors, NumbersAndReasonsFromTheSystem) {
  const struct { int error; int number; } cases[] = {
      {ENOENT, 76}, {ENOTDIR, 76}, {EACCES, 70}, {EPERM, 70}, {EROFS, 70},
      {ENOSPC, 61}, {EDQUOT, 61}, {EIO, 57}, {EISDIR, 75}, {EPIPE, 75}};
  for (const auto& c : cases) {
    const WriteError e = SystemWriteError(c.error, QStringLiteral("/x/y.tga"));
    EXPECT_EQ(e.number, c.number) << c.error;
    EXPECT_EQ(e.description, QStringLiteral("Cannot save '/x/y.tga': ") + QString::fromLocal8Bit(std::strerror(c.error)));
  }
}

TEST(OutputFileErrors, AMissingFolderSaysSo) {
  // (A read-only file is tested on the program itself, as an unprivileged user.)
  QTemporaryDir tmp;
  const QString missing = tmp.filePath(QStringLiteral("no/such/x.dat"));
  const auto notFound = WriteWholeFile(missing, kContent);
  ASSERT_TRUE(notFound.has_value());
  EXPECT_EQ(notFound->number, 76);
  EXPECT_EQ(notFound->description, QStringLiteral("Cannot save '") + missing + QStringLiteral("': ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
}

}  // namespace
}  // namespace runefold
