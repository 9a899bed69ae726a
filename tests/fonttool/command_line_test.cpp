// The command-line mode: help, argument errors and the files it writes.
#include "command_line.h"
#include "test_support.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

namespace runefold {
namespace {

int RunCli(const QStringList& args, QString* outText = nullptr, QString* errText = nullptr) {
  QString out, err;
  QTextStream o(&out), e(&err);
  const int code = RunCommandLine(QStringList{QStringLiteral("Runefold")} + args, o, e);
  o.flush();
  e.flush();
  if (outText) *outText = out;
  if (errText) *errText = err;
  return code;
}

TEST(CommandLine, HelpExplainsTheOptions) {
  QString out;
  EXPECT_EQ(RunCli({QStringLiteral("--help")}, &out), 0);
  for (const char* option : {"--font1", "--size2", "--texture", "--origin", "--metrics-format", "--smoothing", "--grid",
                             "--descriptor", "Runefold atlas --help"})
    EXPECT_TRUE(out.contains(QString::fromLatin1(option))) << option;
}

TEST(CommandLine, BadArgumentsAreRefused) {
  const QStringList bad[] = {{"--texture", "100", "--image", "x.tga"}, {"--align1", "middle", "--image", "x.tga"},
                             {"--image", "x.gif"}, {"--origin", "up", "--image", "x.raw"}, {"--size1", "abc", "--image", "x.raw"},
                             {"--background", "#12", "--image", "x.raw"}, {"--nonsense"}, {}};
  for (const QStringList& args : bad) {
    QString err;
    EXPECT_EQ(RunCli(args, nullptr, &err), 2) << args.join(u' ').toStdString();
    EXPECT_FALSE(err.isEmpty());
  }
}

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
  ASSERT_EQ(tga.size(), 18 + 128 * 128);
  EXPECT_EQ(test::Byte(tga, 2), 3u);
  EXPECT_EQ(test::Byte(tga, 18 + 128 * 128 - 1), 0xFFu) << "the last byte is the top-left grid pixel (blue 255)";
  EXPECT_EQ(test::ReadAll(widths).size(), 2048);
}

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
  ASSERT_EQ(RunCli({"--mode", "full", "--texture", "64", "--descriptor", fnt}), 0);
  EXPECT_TRUE(test::ReadAll(fnt).contains("chars count=256"));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("full-2.fnt"))));
}

TEST(CommandLine, WriteFailureGivesExitCodeOne) {
  QTemporaryDir dir;
  QString err;
  EXPECT_EQ(RunCli({"--texture", "64", "--image", dir.filePath(QStringLiteral("no/x.raw"))}, nullptr, &err), 1);
  EXPECT_TRUE(err.contains(QStringLiteral("Error #76 in SaveRawImage()\n\nPath not found")));
}

}  // namespace
}  // namespace runefold
