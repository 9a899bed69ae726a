// The atlas mode as a build pipeline runs it, through the real program: exit codes, what goes to
// standard output and standard error, and which files a run leaves behind when it succeeds or
// fails.
#include "program_run.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace runefold {
namespace {

using test::ProgramRun;
using test::RunProgram;

const QString kDejaVuFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

#define NEED_DEJAVU_FILE()                                                                   \
  do {                                                                                      \
    RUNEFOLD_NEED_FONT("DejaVu Sans");                                                      \
    if (!QFileInfo::exists(kDejaVuFile)) GTEST_SKIP() << "needs " << kDejaVuFile.toStdString(); \
  } while (0)

ProgramRun Atlas(QStringList args, const QString& workingDirectory = {}) {
  test::RunOptions options;
  options.workingDirectory = workingDirectory;
  return RunProgram(QStringList{QStringLiteral("atlas")} + args, options);
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The page files a descriptor names (BMFont text or JSON).
QStringList NamedPages(const QByteArray& descriptor) {
  QStringList pages;
  if (descriptor.startsWith('{')) {
    for (const QJsonValue& page : QJsonDocument::fromJson(descriptor).object()[QStringLiteral("pages")].toArray())
      pages.append(page.toString());
    return pages;
  }
  const QRegularExpression line(QStringLiteral("^page id=\\d+ file=\"([^\"]*)\""), QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(QString::fromUtf8(descriptor)); it.hasNext();) pages.append(it.next().captured(1));
  return pages;
}

TEST(AtlasPipeline, MissingCharactersGoToStandardErrorAndOnlyAssignedOnesCount) {
  NEED_DEJAVU_FILE();
  QTemporaryDir dir;
  const QString fnt = dir.filePath(QStringLiteral("a.fnt"));
  // U+0378 and U+0379 are unassigned; U+4E00 is a character DejaVu Sans does not have.
  const QStringList args = {"--font-file", kDejaVuFile, "--ranges", "0x41,0x378-0x379,0x4E00", "--output", fnt};
  const ProgramRun warn = Atlas(args);
  EXPECT_EQ(warn.exitCode, 0) << warn.err.toStdString();
  EXPECT_TRUE(warn.err.contains(QStringLiteral("1 character is not in the font: U+4E00\n"))) << warn.err.toStdString();
  EXPECT_FALSE(warn.err.contains(QStringLiteral("U+0378")));
  EXPECT_FALSE(QString::fromUtf8(warn.out).contains(QStringLiteral("not in the font")));
  EXPECT_TRUE(QFileInfo::exists(fnt));

  QTemporaryDir empty;
  const ProgramRun error = Atlas({"--font-file", kDejaVuFile, "--ranges", "0x41,0x4E00", "--missing", "error",
                                  "--output", empty.filePath(QStringLiteral("a.fnt"))});
  EXPECT_EQ(error.exitCode, 3);
  EXPECT_TRUE(error.err.contains(QStringLiteral("U+4E00"))) << error.err.toStdString();
  EXPECT_EQ(Entries(empty.path()), QStringList());
  // Only unassigned code points lacking: nothing is missing, even with --missing error.
  EXPECT_EQ(Atlas({"--font-file", kDejaVuFile, "--ranges", "0x41,0x378", "--missing", "error", "--output",
                   empty.filePath(QStringLiteral("b.fnt"))}).exitCode, 0);
  EXPECT_EQ(Atlas({"--missing", "maybe", "--output", fnt}).exitCode, 2);
}

TEST(AtlasPipeline, StandardOutputCarriesOnlyTheDescriptor) {
  NEED_DEJAVU_FILE();
  QTemporaryDir dir;
  const QString pages = dir.filePath(QStringLiteral("pages/font"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pages")));
  for (const char* format : {"text", "json"}) {
    const ProgramRun run = Atlas({"--font-file", kDejaVuFile, "--chars", "AB\u4e00", "--format", format, "--pages", pages,
                                  "--output", "-"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    if (QByteArray(format) == "json") {
      QJsonParseError error{};
      QJsonDocument::fromJson(run.out, &error);
      EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.left(200).toStdString();
    } else {
      EXPECT_TRUE(run.out.startsWith("info face=\"DejaVu Sans\"")) << run.out.left(200).toStdString();
    }
    EXPECT_EQ(NamedPages(run.out), QStringList{QStringLiteral("font_0.png")});
    EXPECT_TRUE(run.err.contains(QStringLiteral("characters on 1 page"))) << "the summary goes with the messages";
    EXPECT_TRUE(run.err.contains(QStringLiteral("U+4E00")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("pages/font_0.png"))));
  }
  EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("pages")}) << "no ./-_0.png";

  // With nowhere to put the pages, "-" alone is refused before anything is written.
  const ProgramRun alone = Atlas({"--font-file", kDejaVuFile, "--output", "-"}, dir.path());
  EXPECT_EQ(alone.exitCode, 2);
  EXPECT_TRUE(alone.out.isEmpty());
  EXPECT_TRUE(alone.err.contains(QStringLiteral("--pages"))) << alone.err.toStdString();
  EXPECT_EQ(Atlas({"--output", "-", "--output", "-", "--pages", pages}, dir.path()).exitCode, 2);
  EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("pages")});
}

TEST(AtlasPipeline, AFailedSaveLeavesNoFileBehind) {
  NEED_DEJAVU_FILE();
  QTemporaryDir dir;
  // A device carries the descriptor only: no page file is made beside it.
  const ProgramRun device = Atlas({"--font-file", kDejaVuFile, "--output", "/dev/full"});
  EXPECT_EQ(device.exitCode, 2) << device.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/full_0.png")));

  const ProgramRun full = Atlas({"--font-file", kDejaVuFile, "--output", "/dev/full", "--pages",
                                 dir.filePath(QStringLiteral("font")), "--output", dir.filePath(QStringLiteral("a.fnt"))});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_TRUE(full.err.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << full.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/full_0.png")));
  EXPECT_EQ(Entries(dir.path()), QStringList()) << "neither the pages nor the other descriptor";

  // A descriptor that cannot be written takes the pages and the other descriptors with it, and
  // the files already there stay as they were.
  const QString kept = dir.filePath(QStringLiteral("a.fnt"));
  {
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  const ProgramRun missingFolder = Atlas({"--font-file", kDejaVuFile, "--output", kept, "--output",
                                          dir.filePath(QStringLiteral("no/such/folder/b.fnt"))});
  EXPECT_EQ(missingFolder.exitCode, 1);
  EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("a.fnt")});
  EXPECT_EQ(test::ReadAll(kept), QByteArray("old"));
}

TEST(AtlasPipeline, EveryDescriptorNamesPagesBesideIt) {
  NEED_DEJAVU_FILE();
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("one")));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("two")));
  const QString first = dir.filePath(QStringLiteral("one/font.fnt"));
  const QString second = dir.filePath(QStringLiteral("two/other.json"));
  const ProgramRun run = Atlas({"--font-file", kDejaVuFile, "--page", "128", "--output", first, "--output", second});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  for (const QString& descriptor : {first, second}) {
    const QStringList pages = NamedPages(test::ReadAll(descriptor));
    ASSERT_GT(pages.size(), 1) << descriptor.toStdString();
    for (const QString& page : pages)
      EXPECT_TRUE(QFileInfo::exists(QFileInfo(descriptor).dir().filePath(page))) << page.toStdString();
    EXPECT_EQ(test::ReadAll(QFileInfo(descriptor).dir().filePath(pages[0])),
              test::ReadAll(QFileInfo(first).dir().filePath(pages[0])));
  }
}

TEST(AtlasPipeline, AGlyphTooBigForThePageIsNamedByItsCharacter) {
  NEED_DEJAVU_FILE();
  QTemporaryDir dir;
  const ProgramRun run = Atlas({"--font-file", kDejaVuFile, "--size", "200", "--page", "64", "--chars", "\u00c5",
                                "--output", dir.filePath(QStringLiteral("a.fnt"))});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("U+00C5 (\u00c5)"))) << run.err.toStdString();
  EXPECT_EQ(Entries(dir.path()), QStringList());
}

TEST(AtlasPipeline, BothModesChooseFontsAlikeAndSaySoWhenTheySubstitute) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  QTemporaryDir dir;
  // A family's first word lands on its sans-serif member in both modes, not on the first in
  // the list (DejaVu Math TeX Gyre).
  const ProgramRun atlas = Atlas({"--font", "dejavu", "--output", dir.filePath(QStringLiteral("a.fnt"))});
  ASSERT_EQ(atlas.exitCode, 0) << atlas.err.toStdString();
  EXPECT_TRUE(test::ReadAll(dir.filePath(QStringLiteral("a.fnt"))).startsWith("info face=\"DejaVu Sans\" "));
  const ProgramRun sheet = RunProgram({"--font1", "dejavu", "--mode", "full", "--texture", "64", "--descriptor",
                                       dir.filePath(QStringLiteral("s.fnt"))});
  ASSERT_EQ(sheet.exitCode, 0) << sheet.err.toStdString();
  EXPECT_TRUE(test::ReadAll(dir.filePath(QStringLiteral("s.fnt"))).startsWith("info face=\"DejaVu Sans\" "));

  // A family that is not installed gets the same stand-in in both modes, said on standard error.
  const QStringList installed = InstalledFontFamilies();
  if (FindItemStartingWith(installed, QStringLiteral("Arial")) < 0 && installed.contains(QStringLiteral("Liberation Sans"))) {
    const ProgramRun arial = Atlas({"--font", "Arial", "--output", dir.filePath(QStringLiteral("b.fnt"))});
    ASSERT_EQ(arial.exitCode, 0) << arial.err.toStdString();
    EXPECT_TRUE(arial.err.contains(QStringLiteral("\"Arial\" is not installed; using Liberation Sans")))
        << arial.err.toStdString();
    EXPECT_TRUE(test::ReadAll(dir.filePath(QStringLiteral("b.fnt"))).startsWith("info face=\"Liberation Sans\" "));
  }

  // A font file that does not exist and one that is not a font read differently.
  const QString notAFont = dir.filePath(QStringLiteral("notes.txt"));
  {
    QFile f(notAFont);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a font at all\n");
  }
  const ProgramRun absent = Atlas({"--font-file", dir.filePath(QStringLiteral("none.ttf")), "--output",
                                   dir.filePath(QStringLiteral("c.fnt"))});
  const ProgramRun wrong = Atlas({"--font-file", notAFont, "--output", dir.filePath(QStringLiteral("c.fnt"))});
  EXPECT_EQ(absent.exitCode, 1);
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_TRUE(absent.err.contains(QStringLiteral("there is no file"))) << absent.err.toStdString();
  EXPECT_TRUE(wrong.err.contains(QStringLiteral("is not a font file"))) << wrong.err.toStdString();
}

TEST(AtlasPipeline, InvalidUtf8InTheCharactersFileIsRefusedWithItsOffset) {
  NEED_DEJAVU_FILE();
  QTemporaryDir dir;
  const struct {
    QByteArray bytes;
    int offset;
  } cases[] = {{QByteArray("AB\xC3\x28", 4), 2},         // a lead byte without its continuation
               {QByteArray("ABC\x80", 4), 3},             // a stray continuation byte
               {QByteArray("A\xC0\xAF", 3), 1},           // an overlong "/"
               {QByteArray("\xE2\x82\xAC\xED\xA0\x80", 6), 3},  // a surrogate after a valid euro sign
               {QByteArray("AB\xE2\x82", 4), 2}};         // cut off at the end
  for (const auto& c : cases) {
    const QString file = dir.filePath(QStringLiteral("chars.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.bytes);
    f.close();
    const ProgramRun run = Atlas({"--font-file", kDejaVuFile, "--chars-file", file, "--output",
                                  dir.filePath(QStringLiteral("a.fnt"))});
    EXPECT_EQ(run.exitCode, 2) << c.bytes.toHex().toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("at byte offset %1.").arg(c.offset))) << run.err.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a.fnt"))));
}

TEST(AtlasPipeline, HelpStatesTheDistanceFieldsConvention) {
  const ProgramRun run = Atlas({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  const QString help = QString::fromUtf8(run.out).simplified();
  EXPECT_TRUE(help.contains(QStringLiteral("0.5 + distance / range"))) << help.toStdString();
  EXPECT_TRUE(help.contains(QStringLiteral("positive inside the glyph")));
}

// DejaVu Sans with its GPOS replaced by `gpos` (a new table directory, the tables copied after it).
QByteArray WithGpos(const QByteArray& font, const QByteArray& gpos) {
  auto u16 = [&](qsizetype at) { return (test::Byte(font, at) << 8) | test::Byte(font, at + 1); };
  auto u32 = [&](qsizetype at) { return (static_cast<quint32>(u16(at)) << 16) | static_cast<quint32>(u16(at + 2)); };
  const int count = u16(4);
  QList<QPair<QByteArray, QByteArray>> tables;
  for (int k = 0; k < count; ++k) {
    const qsizetype record = 12 + 16 * k;
    const QByteArray tag = font.mid(record, 4);
    tables.append({tag, tag == "GPOS" ? gpos : font.mid(u32(record + 8), u32(record + 12))});
  }
  QByteArray out = font.left(12);
  qsizetype at = 12 + 16 * count;
  QByteArray body;
  auto put32 = [](QByteArray& b, quint32 v) {
    for (int s = 24; s >= 0; s -= 8) b.append(static_cast<char>((v >> s) & 0xFF));
  };
  for (const auto& [tag, bytes] : tables) {
    out.append(tag);
    put32(out, 0);  // checksum: FreeType does not check it
    put32(out, static_cast<quint32>(at + body.size()));
    put32(out, static_cast<quint32>(bytes.size()));
    body.append(bytes);
    while (body.size() % 4) body.append('\0');
  }
  return out + body;
}

TEST(AtlasPipeline, AHostileGposIsCutShortQuickly) {
  NEED_DEJAVU_FILE();
  // Script records that all name one script table whose language-system records all name one
  // language system, as many as 16-bit offsets allow: 100 million visits of one system. The
  // feature and lookup lists come first so the script list may fill the rest.
  constexpr int kScripts = 10000, kLanguages = 10000;
  QByteArray gpos;
  auto u16 = [&](int v) {
    gpos.append(static_cast<char>((v >> 8) & 0xFF));
    gpos.append(static_cast<char>(v & 0xFF));
  };
  const int featuresAt = 10, lookupsAt = featuresAt + 2 + 6 + 6, scriptsAt = lookupsAt + 2;
  auto record = [&](const char* tag, int offset) {
    gpos.append(tag, 4);
    u16(offset);
  };
  for (int v : {1, 0, scriptsAt, featuresAt, lookupsAt}) u16(v);
  u16(1);
  record("kern", 8);
  for (int v : {0, 1, 0}) u16(v);  // feature 0 names lookup 0
  u16(0);                          // no lookups at all
  u16(kScripts);
  for (int s = 0; s < kScripts; ++s) record("latn", 2 + 6 * kScripts);
  u16(4 + 6 * kLanguages);
  u16(kLanguages);
  for (int l = 0; l < kLanguages; ++l) record("ENG ", 4 + 6 * kLanguages);
  for (int v : {0, 0xFFFF, 1, 0}) u16(v);
  QTemporaryDir dir;
  const QString font = dir.filePath(QStringLiteral("hostile.ttf"));
  {
    QFile f(font);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(WithGpos(test::ReadAll(kDejaVuFile), gpos));
  }
  QElapsedTimer clock;
  clock.start();
  const ProgramRun run = Atlas({"--font-file", font, "--output", dir.filePath(QStringLiteral("a.fnt"))});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(QString::fromUtf8(run.out).contains(QStringLiteral("incomplete"))) << run.out.toStdString();
  EXPECT_LT(clock.elapsed(), 60000) << "a hang guard only; the walk costs a fraction of a second";
}

}  // namespace
}  // namespace runefold
