// The settings file class: sections, validation, number rules, the value length and tokens.
#include "file_paths.h"
#include "ini_file.h"
#include "settings_file.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace runefold {
namespace {

using test::ReadAll;

// Each test gets its own temporary folder and an INI object aimed at a test.ini there, which does
// not exist until a test writes it.
class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ini_.SetFilename(path());
  }
  QString path() const { return dir_.filePath(QStringLiteral("test.ini")); }
  // Replaces the whole file with the given bytes, unconverted, so tests can set exact line endings
  // and encodings.
  void WriteFile(const QByteArray& text) {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QTemporaryDir dir_;
  clsINIFile ini_;
};

// Runs the call and returns the description of the IniError it throws, after checking its fixed
// number and source; if nothing is thrown it returns an empty string, which fails the comparison.
QString ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const IniError& e) {
    EXPECT_EQ(e.number, -2147221504);
    EXPECT_EQ(e.source, QStringLiteral("CINIFile"));
    return e.description;
  }
  return {};
}

TEST(IniFileValidation, ErrorsNameWhatIsMissing) {
  clsINIFile fresh;
  // A fresh object points at a .INI file in the program folder and has no section.
  EXPECT_TRUE(fresh.Filename().endsWith(QStringLiteral(".INI")));
  EXPECT_TRUE(fresh.Filename().startsWith(ProgramFolder()));
  EXPECT_TRUE(fresh.Section().isEmpty());
  // With a filename but no section, reading throws the message about the section.
  EXPECT_EQ(ErrorOf([&] { fresh.GetString(QStringLiteral("k"), QString(), QString()); }),
            QStringLiteral("Section property must be set before using CINIFile class"));
  // With neither property set the message names both.
  fresh.SetFilename(QString());
  EXPECT_EQ(ErrorOf([&] { fresh.GetLong(QStringLiteral("k"), QString(), 0); }),
            QStringLiteral("Filename and Section properties must be set before using use the CINIfile class"));
  fresh.SetSection(QStringLiteral("S"));
  // With a section but no filename, writing throws the message about the filename.
  EXPECT_EQ(ErrorOf([&] { fresh.SetValue(QStringLiteral("k"), 1); }),
            QStringLiteral("Filename property must be set before using CINIFile class"));
  // GetValue reports a failed validation as an empty variant instead.
  EXPECT_FALSE(fresh.GetValue(QStringLiteral("k")).isValid());
}

TEST_F(IniFileTest, SectionsAndKeysCompareWithoutCase) {
  // The value of DrawGrid has spaces around it, and lines end in CRLF.
  WriteFile("; comment\r\n[Settings]\r\nDrawGrid = 1 \r\nFont0=DejaVu Sans\r\n[other]\r\nDrawGrid=7\r\n");
  EXPECT_EQ(ini_.GetInteger(QStringLiteral("drawgrid"), QStringLiteral("SETTINGS"), 0), 1);
  EXPECT_EQ(ini_.GetString(QStringLiteral("FONT0"), QStringLiteral("settings"), QString()), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(ini_.GetInteger(QStringLiteral("DrawGrid"), QStringLiteral("Other"), 0), 7);
  // A missing key or section gives back the default argument.
  EXPECT_EQ(ini_.GetInteger(QStringLiteral("Missing"), QStringLiteral("Other"), 5), 5);
  EXPECT_EQ(ini_.GetString(QStringLiteral("DrawGrid"), QStringLiteral("NoSuch"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniFileTest, GetStringWithASectionMakesItCurrentForSetValue) {
  // The key does not exist, yet the section argument still becomes the current section.
  EXPECT_EQ(ini_.GetString(QStringLiteral("a"), QStringLiteral("First"), QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_EQ(ini_.Section(), QStringLiteral("First"));
  ini_.SetValue(QStringLiteral("a"), QStringLiteral("one"));
  // SetValue with a section argument also makes that section current.
  ini_.SetValue(QStringLiteral("b"), QStringLiteral("Second"), 2);
  EXPECT_EQ(ini_.Section(), QStringLiteral("Second"));
  // An empty section argument to the numeric getters means the current section, unchanged.
  EXPECT_EQ(ini_.GetLong(QStringLiteral("b"), QString(), 0), 2);
  EXPECT_EQ(ini_.GetString(QStringLiteral("a"), QStringLiteral("First"), QString()), QStringLiteral("one"));
  // Sections are added in the order first written, with CRLF endings and no spaces around the
  // equals sign.
  EXPECT_EQ(ReadAll(path()), QByteArray("[First]\r\na=one\r\n[Second]\r\nb=2\r\n"));
}

TEST_F(IniFileTest, WritesReplaceInPlaceAndKeepOtherLines) {
  WriteFile("; kept\r\n[S]\r\nx=1\r\n\r\n[T]\r\ny=2\r\n");
  // X matches the existing x without regard to case; the line is replaced in place and takes the
  // new spelling.
  ini_.SetValue(QStringLiteral("X"), QStringLiteral("S"), 5);
  // A new key is added at the end of its section, before the blank line that follows it.
  ini_.SetValue(QStringLiteral("z"), QStringLiteral("S"), 6);
  EXPECT_EQ(ReadAll(path()), QByteArray("; kept\r\n[S]\r\nX=5\r\nz=6\r\n\r\n[T]\r\ny=2\r\n"));
  ini_.DeleteKey(QStringLiteral("x"), QStringLiteral("s"));
  ini_.DeleteSection(QStringLiteral("t"));
  // Deleting section T removes its header and its key, while the blank line before it stays.
  EXPECT_EQ(ReadAll(path()), QByteArray("; kept\r\n[S]\r\nz=6\r\n\r\n"));
  // Empty names delete nothing.
  ini_.DeleteKey(QString(), QStringLiteral("S"));
  ini_.DeleteSection(QString());
  EXPECT_EQ(ini_.GetInteger(QStringLiteral("z"), QStringLiteral("S"), 0), 6);
  // The file is replaced through a temporary file that does not stay behind.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("test.ini")});
}

TEST_F(IniFileTest, NumbersRoundHalvesToEven) {
  WriteFile("[S]\r\na=12.5\r\nb=13.5\r\nc=abc\r\nd=27.75\r\ne=-1\r\nf=0\r\ng=99999\r\nh=12.34567\r\n");
  const QString s = QStringLiteral("S");
  EXPECT_EQ(ini_.GetInteger(QStringLiteral("a"), s, 9), 12);
  EXPECT_EQ(ini_.GetInteger(QStringLiteral("b"), s, 9), 14);
  // Text that is not a number reads as 0, not as the default.
  EXPECT_EQ(ini_.GetInteger(QStringLiteral("c"), s, 9), 0);
  EXPECT_EQ(ini_.GetLong(QStringLiteral("d"), s, 9), 28);
  EXPECT_DOUBLE_EQ(ini_.GetDouble(QStringLiteral("d"), s, 0), 27.75);
  EXPECT_FLOAT_EQ(ini_.GetSingle(QStringLiteral("d"), s, 0), 27.75f);
  // Any nonzero number, including -1, reads as true.
  EXPECT_TRUE(ini_.GetBoolean(QStringLiteral("e"), s, false));
  EXPECT_FALSE(ini_.GetBoolean(QStringLiteral("f"), s, true));
  EXPECT_TRUE(ini_.GetBoolean(QStringLiteral("missing"), s, true));
  // 99999 is too large for a 16-bit integer and is clamped to 32767.
  EXPECT_EQ(ini_.GetInteger(QStringLiteral("g"), s, 0), 32767);  // clamped to 16 bits
  // The value comes back as an integer scaled to four decimal places: 12.34567 gives 123456.7,
  // which rounds to 123457.
  EXPECT_EQ(ini_.GetCurrency(QStringLiteral("h"), s), 123457);
  // A missing key gives 0, as GetCurrency takes no default argument.
  EXPECT_EQ(ini_.GetCurrency(QStringLiteral("missing"), s), 0);
  EXPECT_EQ(ini_.GetValue(QStringLiteral("missing"), s).toString(), QString());
}

TEST_F(IniFileTest, ValuesOfEveryKindReadBack) {
  const QString s = QStringLiteral("S");
  ini_.SetValue(QStringLiteral("b"), s, true);
  ini_.SetValue(QStringLiteral("f"), s, 2.5f);
  ini_.SetValue(QStringLiteral("d"), s, 0.1);
  ini_.SetValue(QStringLiteral("t"), s, QStringLiteral("12.5"));
  EXPECT_TRUE(ini_.GetBoolean(QStringLiteral("b"), s, false));
  // A true value is stored as the text -1.
  EXPECT_EQ(ini_.GetString(QStringLiteral("b"), s, QString()), QStringLiteral("-1"));
  EXPECT_FLOAT_EQ(ini_.GetSingle(QStringLiteral("f"), s, 0), 2.5f);
  // 0.1 must read back as exactly the same double.
  EXPECT_EQ(ini_.GetDouble(QStringLiteral("d"), s, 0), 0.1);
  EXPECT_EQ(ini_.GetString(QStringLiteral("t"), s, QString()), QStringLiteral("12.5"));
}

TEST_F(IniFileTest, LongValuesAreCutTo254Characters) {
  const QString longText(300, u'x');
  ini_.SetValue(QStringLiteral("long"), QStringLiteral("S"), longText);
  // A 300-character value comes back as its first 254 characters.
  EXPECT_EQ(ini_.GetString(QStringLiteral("long"), QStringLiteral("S"), QString()), longText.left(254));
  EXPECT_EQ(ini_.GetValue(QStringLiteral("long"), QStringLiteral("S")).toString().size(), 254);
}

TEST_F(IniFileTest, MissingOrUnwritableFileGivesDefaultsSilently) {
  ini_.SetFilename(dir_.filePath(QStringLiteral("no/such/folder/x.ini")));
  EXPECT_EQ(ini_.GetLong(QStringLiteral("k"), QStringLiteral("S"), 42), 42);
  // Writing into a folder that does not exist throws nothing, and the next read still gives the
  // default.
  ini_.SetValue(QStringLiteral("k"), QStringLiteral("S"), 1);  // no error, no effect
  EXPECT_EQ(ini_.GetLong(QStringLiteral("k"), QStringLiteral("S"), 42), 42);
}

TEST_F(IniFileTest, TextIsWrittenInUtf8AndWindows1252FilesStillRead) {
  // A folder path holding Cyrillic and CJK characters, outside Windows-1252.
  const QString folder = QStringLiteral("/home/u/\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b/\u5b57\u4f53/");
  ini_.SetValue(QStringLiteral("LastSavePath"), QStringLiteral("Settings"), folder);
  EXPECT_EQ(ini_.GetString(QStringLiteral("LastSavePath"), QStringLiteral("Settings"), QString()), folder);
  // The file holds the value as UTF-8 bytes.
  EXPECT_EQ(ReadAll(path()), QByteArray("[Settings]\r\nLastSavePath=") + folder.toUtf8() + "\r\n");

  // The same value stored in Windows-1252, in UTF-8, and a file that starts with a UTF-8 byte
  // order mark; each must read back as the given text.
  const struct { QByteArray bytes; QString value; } files[] = {
      {"[S]\r\nv=caf\xe9 \x80\r\n", QStringLiteral("caf\u00e9 \u20ac")},       // Windows-1252
      {"[S]\r\nv=caf\xc3\xa9 \xe2\x82\xac\r\n", QStringLiteral("caf\u00e9 \u20ac")},  // UTF-8
      {"\xef\xbb\xbf[S]\r\nv=plain\r\n", QStringLiteral("plain")}};           // UTF-8 with a mark
  for (const auto& f : files) {
    WriteFile(f.bytes);
    EXPECT_EQ(ini_.GetString(QStringLiteral("v"), QStringLiteral("S"), QString()), f.value);
  }
  // A Windows-1252 file is rewritten in UTF-8 with its other lines unchanged.
  WriteFile("; \xe9t\xe9\r\n[S]\r\nv=caf\xe9\r\n");
  ini_.SetValue(QStringLiteral("w"), QStringLiteral("S"), 1);
  // Writing one key re-encodes every line of the file, comments included, as UTF-8.
  EXPECT_EQ(ReadAll(path()), QByteArray("; \xc3\xa9t\xc3\xa9\r\n[S]\r\nv=caf\xc3\xa9\r\nw=1\r\n"));
}

TEST_F(IniFileTest, AFailedWriteIsKeptForTheProgramToReport) {
  // A successful write leaves no error behind.
  ini_.SetValue(QStringLiteral("k"), QStringLiteral("S"), 1);
  EXPECT_FALSE(ini_.LastWriteError().has_value());
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.ini")));
  ini_.SetFilename(dir_.filePath(QStringLiteral("folder.ini")));
  // A target that is a folder makes the write fail without throwing; the failure is kept in
  // LastWriteError.
  ini_.SetValue(QStringLiteral("k"), QStringLiteral("S"), 1);  // still no exception
  ASSERT_TRUE(ini_.LastWriteError().has_value());
  EXPECT_TRUE(ini_.LastWriteError()->description.endsWith(QStringLiteral("it is a folder")));
  ini_.SetFilename(path());
  // The next successful write clears the kept error.
  ini_.SetValue(QStringLiteral("k"), QStringLiteral("S"), 2);
  EXPECT_FALSE(ini_.LastWriteError().has_value());
}

// Where the settings file lives: next to the program when it can be written there, otherwise in
// the user's configuration folder, seeded once from a file next to the program.
TEST(SettingsLocation, BesideTheProgramOrInTheUsersConfiguration) {
  // One scenario for ChooseSettingsFile, with the files present beforehand and the result
  // expected.
  struct Case {
    const char* name;
    bool folderWritable;
    QByteArray besideContent;  // empty: no file; "<dir>": a folder of that name
    QByteArray userContent;    // empty: no user file yet
    bool expectBeside;
    QByteArray expectUserContent;  // what the user file holds afterwards (empty: none)
  };
  const Case cases[] = {
      {"writable folder, no file", true, "", "", true, ""},
      {"writable folder, a file", true, "[Settings]\r\nDrawGrid=1\r\n", "", true, ""},
      {"read-only folder, no file", false, "", "", false, ""},
      {"read-only folder, an administrator's file", false, "[Settings]\r\nDrawGrid=1\r\n", "", false,
       "[Settings]\r\nDrawGrid=1\r\n"},
      {"read-only folder, the user's own file wins", false, "[Settings]\r\nDrawGrid=1\r\n", "mine\r\n", false, "mine\r\n"},
      {"a folder named like the file", true, "<dir>", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("program")));
    const QString beside = dir.filePath(QStringLiteral("program/Runefold.INI"));
    const QString user = dir.filePath(QStringLiteral("config/Runefold/Runefold.INI"));
    if (c.besideContent == "<dir>") {
      ASSERT_TRUE(dir.mkdir(QStringLiteral("program/Runefold.INI")));
    } else if (!c.besideContent.isEmpty()) {
      QFile f(beside);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.besideContent);
    }
    if (!c.userContent.isEmpty()) {
      ASSERT_TRUE(dir.mkpath(QStringLiteral("config/Runefold")));
      QFile f(user);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.userContent);
    }
    const bool folderWritable = c.folderWritable;
    // Only paths under the program folder take the scenario's writability; every other path counts
    // as writable.
    const QString chosen = ChooseSettingsFile(beside, user, [&](const QString& p) {
      return p.startsWith(dir.filePath(QStringLiteral("program"))) ? folderWritable : true;
    });
    EXPECT_EQ(chosen, c.expectBeside ? beside : user);
    // The user's file must hold the expected bytes: the administrator's file copied in, the user's
    // own file kept unchanged, or none.
    EXPECT_EQ(ReadAll(user), c.expectUserContent);
    if (!c.expectUserContent.isEmpty()) {
      // A copied file must be writable even when the source was not.
      EXPECT_TRUE(QFileInfo(user).isWritable()) << "the copy is the user's to change";
    }
  }
}

TEST(SettingsLocation, UnseedableUserFolderStillReadsTheAdministratorsFile) {
  QTemporaryDir tmp;
  QDir dir(tmp.path());
  const QString beside = dir.filePath(QStringLiteral("Runefold.INI"));
  QFile f(beside);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Settings]\r\n");
  f.close();
  // A plain file named config stops the config/Runefold folder from being created.
  QFile blocker(dir.filePath(QStringLiteral("config")));  // a file where the folder should go
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  const QString user = dir.filePath(QStringLiteral("config/Runefold/Runefold.INI"));
  // Nothing is writable and the user's copy cannot be made, so the file beside the program is
  // chosen.
  EXPECT_EQ(ChooseSettingsFile(beside, user, [](const QString&) { return false; }), beside);
}

TEST(IniFileTokens, FolderTokensExpandWithExactCase) {
  clsINIFile ini;
  // %APPPATH% is replaced by the program folder.
  ini.SetFilename(QStringLiteral("%APPPATH%/test.ini"));
  EXPECT_EQ(ini.Filename(), ProgramFolder() + QStringLiteral("/test.ini"));
  ini.SetFilename(QStringLiteral("%WINDOWS%|%WINSYS%|%apppath%"));
  // Tokens are replaced wherever they appear, but only in upper case; %apppath% stays as written.
  EXPECT_EQ(ini.Filename(), WindowsFolder() + u'|' + SystemFolder() + QStringLiteral("|%apppath%"));
}

}  // namespace
}  // namespace runefold
