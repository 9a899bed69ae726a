// The command-line mode: help, argument errors and the files it writes.
#include "command_line.h"
#include "program_run.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

namespace runefold {
namespace {

// Runs the command-line mode in this process, with "Runefold" put in front as the program name,
// and returns its exit code. Both streams are collected into strings, and each one is copied out
// only when its pointer is non-null. Because the copy replaces the string, one err can be reused
// across calls.
int RunCli(const QStringList& args, QString* outText = nullptr, QString* errText = nullptr) {
  QString out, err;
  QTextStream o(&out), e(&err);
  const int code = RunCommandLine(QStringList{QStringLiteral("Runefold")} + args, o, e);
  // QTextStream buffers its output, so the strings stay incomplete until both streams are flushed.
  o.flush();
  e.flush();
  if (outText) *outText = out;
  if (errText) *errText = err;
  return code;
}

using test::ProgramRun;
using test::RunProgram;

// The help must name each listed option, including a pointer to the separate help of the atlas
// mode.
TEST(CommandLine, HelpExplainsTheOptions) {
  QString out;
  EXPECT_EQ(RunCli({QStringLiteral("--help")}, &out), 0);
  for (const char* option : {"--font1", "--size2", "--texture", "--origin", "--metrics-format", "--smoothing", "--grid",
                             "--descriptor", "Runefold atlas --help"})
    EXPECT_TRUE(out.contains(QString::fromLatin1(option))) << option;
}

// Each list must give exit code 2 and a non-empty error. The lists cover a texture of 100, an
// alignment, an extension, an origin and a colour that are not accepted. They also cover sizes
// that are non-numeric, 1e9, followed by letters, negative or empty, an unknown option, and no
// arguments at all.
TEST(CommandLine, BadArgumentsAreRefused) {
  const QStringList bad[] = {{"--texture", "100", "--image", "x.tga"}, {"--align1", "middle", "--image", "x.tga"},
                             {"--image", "x.gif"}, {"--origin", "up", "--image", "x.raw"}, {"--size1", "abc", "--image", "x.raw"},
                             {"--size1", "1e9", "--image", "x.raw"}, {"--size2", "12abc", "--image", "x.raw"},
                             {"--size1", "-3", "--image", "x.raw"}, {"--size1", "", "--image", "x.raw"},
                             {"--background", "#12", "--image", "x.raw"}, {"--nonsense"}, {}};
  for (const QStringList& args : bad) {
    QString err;
    EXPECT_EQ(RunCli(args, nullptr, &err), 2) << args.join(u' ').toStdString();
    EXPECT_FALSE(err.isEmpty());
  }
}

// Messages are matched with startsWith, so a case ending in "(" checks only the start of its
// message and not the format list that follows.
TEST(CommandLine, MessagesSayWhatIsWrongWithAFormat) {
  const struct { QStringList args; const char* message; } cases[] = {
      {{"--image", "x.gif"}, "Unknown image file extension \".gif\": give --format (bmp, tga8, tga24, tga32, raw or png)."},
      {{"--image", "sheet"}, "The image file name \"sheet\" has no extension to tell the format: give --format ("},
      {{"--image", "-"}, "Standard output (-) has no file name to tell the format: give --format ("},
      {{"--image", "x.raw", "--format", "gif"}, "Invalid value for --format: \"gif\" (bmp, tga8, tga24, tga32, raw or png)."},
      {{"--metrics", "w.txt"}, "Unknown widths file extension \".txt\": give --metrics-format (ini, byte or abc)."},
      {{"--metrics", "-"}, "Standard output (-) has no file name to tell the format: give --metrics-format ("},
      {{"--size1", "1e9", "--image", "x.raw"}, "Invalid value for --size1."}};
  for (const auto& c : cases) {
    QString err;
    EXPECT_EQ(RunCli(c.args, nullptr, &err), 2) << c.args.join(u' ').toStdString();
    EXPECT_TRUE(err.startsWith(QString::fromLatin1(c.message))) << err.toStdString();
  }
}

// The widths file takes its format from the file extension, and --metrics-format overrides it.
TEST(CommandLine, WidthsFormatFollowsTheFileNameLikeTheImage) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  QTemporaryDir dir;
  // A size of -1 skips the length check and a null start skips the prefix check. "W.INI" shows
  // that the extension is matched regardless of case. The plain .dat file is 256 bytes, but with
  // abc it is 2048 bytes.
  const struct { const char* name; QStringList extra; qsizetype size; const char* start; } cases[] = {
      {"w.dat", {}, 256, nullptr},
      {"w.ini", {}, -1, "[Char Widths]\r\n0="},
      {"W.INI", {}, -1, "[Char Widths]\r\n0="},
      {"w.dat", {"--metrics-format", "abc"}, 2048, nullptr}};
  for (const auto& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    QString err;
    ASSERT_EQ(RunCli(QStringList{"--font1", "DejaVu Sans", "--texture", "64", "--metrics", path} + c.extra, nullptr, &err), 0)
        << err.toStdString();
    const QByteArray bytes = test::ReadAll(path);
    if (c.size >= 0) {
      EXPECT_EQ(bytes.size(), c.size) << c.name;
    }
    if (c.start) {
      EXPECT_TRUE(bytes.startsWith(c.start)) << c.name;
    }
    // The name w.dat is used twice, so the file is removed to keep one case from reading the
    // output of another.
    QFile::remove(path);
  }
}

// A size of 0 asks the program to fit the size, and fitted sizes are reported as "Font N: ... at".
// The manual size 12.5 for font 2 must leave no such line.
TEST(CommandLine, SizeZeroIsAutomaticAndAPlainNumberIsManual) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  QTemporaryDir dir;
  QString out;
  ASSERT_EQ(RunCli({"--font1", "DejaVu Sans", "--font2", "DejaVu Sans", "--size1", "0", "--size2", "12.5", "--texture", "64",
                    "--metrics", dir.filePath(QStringLiteral("w.dat"))}, &out), 0);
  EXPECT_TRUE(out.contains(QStringLiteral("Font 1: DejaVu Sans at "))) << out.toStdString();
  EXPECT_FALSE(out.contains(QStringLiteral("Font 2:"))) << "a manual size is not reported as fitted";
}

// A missing font only falls back and warns, so the exit code stays 0. The default mode uses both
// font sets and warns for each one, while full mode uses only font 1.
TEST(CommandLine, AMissingFontIsReportedOnlyForASetThatIsUsed) {
  QTemporaryDir dir;
  const QStringList common = {"--font1", "No Such Font Zx", "--font2", "No Such Font Zx", "--texture", "64",
                              "--metrics", dir.filePath(QStringLiteral("w.dat"))};
  QString err;
  ASSERT_EQ(RunCli(common, nullptr, &err), 0);
  EXPECT_TRUE(err.contains(QStringLiteral("Font 1: \"No Such Font Zx\" is not installed; using "))) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("Font 2: \"No Such Font Zx\" is not installed; using ")));
  ASSERT_EQ(RunCli(common + QStringList{"--mode", "full"}, nullptr, &err), 0);
  EXPECT_TRUE(err.contains(QStringLiteral("Font 1: ")));
  EXPECT_FALSE(err.contains(QStringLiteral("Font 2: "))) << "the full character set does not use font 2";
}

// The options give a 128x128 TGA with 8 bits per pixel, its origin at the bottom right and a grid.
// The grid colour 16711680 is 0xFF0000.
TEST(CommandLine, WritesTheImageAndTheWidths) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  QTemporaryDir dir;
  const QString image = dir.filePath(QStringLiteral("font.tga"));
  const QString widths = dir.filePath(QStringLiteral("font.dat"));
  QString out;
  ASSERT_EQ(RunCli({"--font1", "dejavu sans", "--font2", "DejaVu Sans", "--texture", "128", "--style2", "bi",
                 "--align1", "left", "--grid", "--grid-color", "16711680", "--image", image, "--format", "tga8", "--origin", "bottom-right",
                 "--metrics", widths, "--metrics-format", "abc"}, &out), 0);
  EXPECT_TRUE(out.contains(QStringLiteral("Font 1: DejaVu Sans at ")));
  const QByteArray tga = test::ReadAll(image);
  // The file is an 18-byte TGA header plus one byte per pixel: 18 + 16384 = 16402 bytes.
  ASSERT_EQ(tga.size(), 18 + 128 * 128);
  // Byte 2 of a TGA header is the image type, and 3 is uncompressed grayscale.
  EXPECT_EQ(test::Byte(tga, 2), 3u);
  EXPECT_EQ(test::Byte(tga, 18 + 128 * 128 - 1), 0xFFu) << "the last byte is the top-left grid pixel (blue 255)";
  EXPECT_EQ(test::ReadAll(widths).size(), 2048);
}

// The PNG sheet keeps its alpha channel. Each descriptor is written with a PNG page of its own
// name, font.png, and the second font set gets the "-2" suffix.
TEST(CommandLine, WritesThePngAndTheDescriptorOfEachFontSet) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("sheet.png"));
  const QString json = dir.filePath(QStringLiteral("font.json"));
  ASSERT_EQ(RunCli({"--font1", "DejaVu Sans", "--texture", "128", "--image", png, "--descriptor", json}), 0);
  const QImage image(png);
  EXPECT_EQ(image.size(), QSize(128, 128));
  EXPECT_TRUE(image.hasAlphaChannel());
  // The descriptors point at their own PNG page, written beside them.
  EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("font.png"))).isNull());
  EXPECT_TRUE(test::ReadAll(json).contains("\"pages\": [\"font.png\"]"));
  EXPECT_TRUE(test::ReadAll(dir.filePath(QStringLiteral("font-2.json"))).contains("\"scaleW\": 128"));
  // The full character set has one font set, so one descriptor.
  const QString fnt = dir.filePath(QStringLiteral("full.fnt"));
  // Full mode writes a single descriptor covering 256 characters, so no "-2" file may appear.
  ASSERT_EQ(RunCli({"--mode", "full", "--texture", "64", "--descriptor", fnt}), 0);
  EXPECT_TRUE(test::ReadAll(fnt).contains("chars count=256"));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("full-2.fnt"))));
}

// The image goes into the folder "no", which does not exist, so the save fails with exit code 1.
// The message names the option, the routine, the path and strerror(ENOENT).
TEST(CommandLine, WriteFailureSaysWhichOutputFailedAndWhy) {
  QTemporaryDir dir;
  QString err;
  const QString image = dir.filePath(QStringLiteral("no/x.raw"));
  const QString widths = dir.filePath(QStringLiteral("widths.dat"));
  EXPECT_EQ(RunCli({"--texture", "64", "--image", image, "--metrics", widths, "--metrics-format", "byte"}, nullptr, &err), 1);
  EXPECT_TRUE(err.contains(QStringLiteral("The image (--image) was not saved.\nError #76 in SaveRawImage()\n\nCannot save '") +
                           image + QStringLiteral("': ") + QString::fromLocal8Bit(std::strerror(ENOENT))))
      << err.toStdString();
  // The failure is reported only for the output that failed.
  EXPECT_FALSE(err.contains(QStringLiteral("--metrics")));
  EXPECT_EQ(test::ReadAll(widths).size(), 256) << "the other output is still written";
}

// The program must write into an existing FIFO as a stream, without replacing it.
TEST(CommandLine, WidthsIntoANamedPipeReachItsReader) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("widths"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QByteArray received;
  // Opening a FIFO for reading blocks until a writer opens it, so this thread may start before the
  // program. The read loop ends at end of file, once the program closes its end.
  std::thread reader([&] {  // starts reading only after the program has begun, as in a pipeline
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY);
    char buffer[512];
    ssize_t n = 0;
    while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0) received.append(buffer, n);
    if (fd >= 0) ::close(fd);
  });
  QString err;
  EXPECT_EQ(RunCli({"--texture", "64", "--metrics", fifo, "--metrics-format", "byte"}, nullptr, &err), 0) << err.toStdString();
  reader.join();
  EXPECT_EQ(received.size(), 256);
  struct stat st {};
  // stat proves the path is still a FIFO after the write, rather than a regular file put in its
  // place.
  ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is still a pipe";
}

// RunProgram starts a separate process, so "-" reaches a real standard output.
TEST(CommandLine, DashIsStandardOutputAndTheNotesGoToStandardError) {
  const ProgramRun run = RunProgram({"--texture", "64", "--image", "-", "--format", "tga8"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  ASSERT_EQ(run.out.size(), 18 + 64 * 64);
  EXPECT_EQ(test::Byte(run.out, 2), 3u);
  // Byte 16 of the TGA header is the pixel depth, which is 8 for tga8.
  EXPECT_EQ(test::Byte(run.out, 16), 8u);
  EXPECT_TRUE(run.err.contains(QStringLiteral("Font 1: "))) << run.err.toStdString();

  QString err;
  // Both outputs cannot share standard output, so giving "-" for both is an argument error (2).
  EXPECT_EQ(RunCli({"--image", "-", "--format", "raw", "--metrics", "-", "--metrics-format", "ini"}, nullptr, &err), 2);
  EXPECT_TRUE(err.contains(QStringLiteral("Only one of --image and --metrics")));
}

TEST(CommandLine, AReaderThatStopsEarlyIsAnErrorNotACrash) {
  // Standard output is a pipe whose reader has already gone, as with "| head -c 0".
  test::RunOptions options;
  // This runs in the child process. Exit code 99 marks a failed setup and cannot be mistaken for
  // an exit code of the program.
  options.inChild = [] {
    int ends[2];
    // After dup2, the write end is duplicated onto standard output. Closing both original ends
    // leaves no reader at all, so the first write fails with EPIPE.
    if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) ::_exit(99);
    ::close(ends[0]);
    ::close(ends[1]);
  };
  const ProgramRun run = RunProgram({"--texture", "64", "--image", "-", "--format", "tga32"}, options);
  // The child must not be killed by the broken pipe; the failure must come back as exit code 1
  // with the EPIPE text.
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("The image (--image) was not saved.")));
  EXPECT_TRUE(run.err.contains(QString::fromLocal8Bit(std::strerror(EPIPE)))) << run.err.toStdString();
}

TEST(CommandLine, AReadOnlyFileIsPermissionDeniedAndKept) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString target = dir.filePath(QStringLiteral("sheet.raw"));
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kept");
  }
  // The file is made read-only. The folder is opened to everyone so that another user can reach
  // the file, and the folder alone would even allow it to be replaced.
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
  // Root may write any file, so as root the program runs as the unprivileged user "nobody",
  // from a copy in the temporary folder: the build folder may lie where nobody cannot reach
  // (a checkout under /root).
  test::RunOptions options;
  if (::geteuid() == 0) {
    // This drops the supplementary groups first, then the group, then the user, because after
    // setuid the process can no longer change its groups. 65534 is the "nobody" user named above.
    options.inChild = [] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    };
    options.program = dir.filePath(QStringLiteral("Runefold"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RUNEFOLD_BINARY), options.program));
    ASSERT_EQ(::chmod(QFile::encodeName(options.program).constData(), 0755), 0);
  }
  const ProgramRun run = RunProgram({"--texture", "64", "--image", target}, options);
  // Exit code 99 comes from the setup in the child, not from the program.
  ASSERT_NE(run.exitCode, 99) << "could not become another user";
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("Error #70 in SaveRawImage()\n\nCannot save '") + target +
                               QStringLiteral("': ") + QString::fromLocal8Bit(std::strerror(EACCES))))
      << run.err.toStdString();
  // The refused save must leave the old contents in place and must not replace the file through
  // the writable folder.
  EXPECT_EQ(test::ReadAll(target), QByteArray("kept"));
}

}  // namespace
}  // namespace runefold
