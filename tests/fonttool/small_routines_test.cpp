// The small text, number and path routines the window and the settings rely on.
#include "ansi_text.h"
#include "control_helpers.h"
#include "dialog_filter.h"
#include "file_paths.h"
#include "font_families.h"
#include "number_text.h"

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QtEndian>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace runefold {
namespace {

TEST(NumberText, LeadingNumberReadsOnlyTheLeadingNumber) {
  const struct { const char* text; double value; } cases[] = {
      {"12.5", 12.5}, {"  -3", -3.0}, {"+7x", 7.0}, {"27.75pt", 27.75}, {"1.2.3", 1.2},
      {"abc", 0.0}, {"", 0.0}, {".", 0.0}, {"-", 0.0}, {".5", 0.5}, {"1e3", 1.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(NumberText, RoundingTakesHalvesToTheEvenNeighbour) {
  const struct { double in, out; } cases[] = {{12.5, 12}, {13.5, 14}, {27.75, 28}, {-2.5, -2}, {-3.5, -4}, {0.49, 0}, {2.51, 3}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
  EXPECT_EQ(RoundToInt16(99999.0), 32767);
  EXPECT_EQ(RoundToInt16(-99999.0), -32768);
  EXPECT_EQ(RoundToInt32(1e12), 2147483647);
}

TEST(NumberText, WrittenNumbersReadBackUnchanged) {
  for (double v : {0.1, 27.75, 2.5, 1e-7, 123456789.125, -0.3})
    EXPECT_EQ(LeadingNumber(NumberText(v)), v) << v;
  EXPECT_EQ(NumberText(2.5f), QStringLiteral("2.5"));
  EXPECT_EQ(SizeText(27.75), QStringLiteral("27.75"));
  EXPECT_EQ(SizeText(12.0), QStringLiteral("12"));
  EXPECT_EQ(SizeText(1.0 / 3.0), QStringLiteral("0.3333"));
}

TEST(AnsiText, CodePageHighControlsHaveTheirOwnCharacters) {
  EXPECT_EQ(AnsiToUnicode(0x80), QChar(0x20AC));
  EXPECT_EQ(AnsiToUnicode(0x9F), QChar(0x0178));
  EXPECT_EQ(AnsiToUnicode(0x81), QChar(0x0081));
  EXPECT_EQ(AnsiToUnicode(0xE9), QChar(0x00E9));
  QByteArray all;
  for (int c = 0; c < 256; ++c) all.append(static_cast<char>(c));
  EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
  EXPECT_EQ(ToAnsi(QStringLiteral("\u4e2d")), QByteArray("?"));
}

TEST(FilePaths, FolderOfPathAndAddBackslash) {
  EXPECT_EQ(FolderOfPath(QStringLiteral("C:\\Tools\\a.tga")), QStringLiteral("C:\\Tools\\"));
  EXPECT_EQ(FolderOfPath(QStringLiteral("C:a.tga")), QStringLiteral("C:"));
  EXPECT_EQ(FolderOfPath(QStringLiteral("/home/u/a.tga")), QStringLiteral("/home/u/"));
  EXPECT_EQ(FolderOfPath(QStringLiteral("a.tga")), QString());
  EXPECT_EQ(AddBackslash(QStringLiteral("/tmp/")), QStringLiteral("/tmp/"));
  EXPECT_EQ(AddBackslash(QStringLiteral("C:\\x\\")), QStringLiteral("C:\\x\\"));
  EXPECT_EQ(AddBackslash(QStringLiteral("/tmp")), QStringLiteral("/tmp/"));
}

TEST(FilePaths, ExistenceChecks) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("f.txt"));
  EXPECT_FALSE(FileExists(file));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(QString()));
  EXPECT_FALSE(FileExists(dir.path()));
  EXPECT_TRUE(FolderExists(dir.path()));
  EXPECT_FALSE(FolderExists(file));
  EXPECT_FALSE(FolderExists(dir.filePath(QStringLiteral("missing"))));
}

TEST(DialogFilter, PipesBecomeNulsWithADoubleNulAtTheEnd) {
  EXPECT_EQ(NativeFilterText(QStringLiteral("Ini Files (*.ini)|*.ini")),
            QStringLiteral("Ini Files (*.ini)") + QChar(0) + QStringLiteral("*.ini") + QChar(0) + QChar(0));
  EXPECT_EQ(NativeFilterText(QStringLiteral("A|*.a|")), QStringLiteral("A") + QChar(0) + QStringLiteral("*.a") + QChar(0) + QChar(0));
  const struct { const char* filter; const char* shown; } filters[] = {
      {"Targa File       (*.TGA)|*.tga", "Targa File (*.tga)"},
      {"Windows Bitmap   (*.BMP)|*.bmp", "Windows Bitmap (*.bmp)"},
      {"Raw File         (*.RAW)|*.raw", "Raw File (*.raw)"},
      {"Binary Data Files (.dat)|*.dat", "Binary Data Files (*.dat)"},
      {"Ini Files (*.ini)|*.ini", "Ini Files (*.ini)"},
      {"Images|*.png;*.bmp", "Images (*.png *.bmp)"}};
  for (const auto& f : filters)
    EXPECT_EQ(QtNameFilters(QString::fromLatin1(f.filter)), QStringList{QString::fromLatin1(f.shown)}) << f.filter;
}

TEST(FontFamilies, EachFamilyOnceWhateverItsFoundries) {
  EXPECT_EQ(UniqueFamilies({"DejaVu Sans [PfEd]", "DejaVu Sans [ZARN]", "Liberation Sans", "Mono [x] Sans", "Odd [", "Odd"}),
            (QStringList{"DejaVu Sans", "Liberation Sans", "Mono [x] Sans", "Odd [", "Odd"}));

  // A second copy of an installed font from another foundry: the font lists still show it once.
  QFile file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  QByteArray font = file.readAll();
  const int tables = qFromBigEndian<quint16>(font.constData() + 4);
  for (int i = 0; i < tables; ++i) {
    const char* record = font.constData() + 12 + 16 * i;
    if (QByteArray(record, 4) == "OS/2") font.replace(qFromBigEndian<quint32>(record + 8) + 58, 4, "ZARN");  // vendor
  }
  const int id = QFontDatabase::addApplicationFontFromData(font);
  ASSERT_GE(id, 0);
  EXPECT_GE(QFontDatabase::families().count(QStringLiteral("DejaVu Sans [ZARN]")), 1) << "Qt lists it per foundry";
  EXPECT_EQ(InstalledFontFamilies().count(QStringLiteral("DejaVu Sans")), 1);
  QFontDatabase::removeApplicationFont(id);
}

TEST(FontFamilies, AMissingFontGetsItsMetricCompatibleStandIn) {
  const QStringList installed = InstalledFontFamilies();
  const FamilyChoice found = ChooseFamily({"Arial", "Arial Black", "DejaVu Sans"}, QStringLiteral("arial b"));
  EXPECT_EQ(found.index, 1);
  EXPECT_FALSE(found.substituted);
  EXPECT_EQ(ChooseFamily({}, QStringLiteral("Arial")).index, -1);
  EXPECT_EQ(ChooseFamily({"B", "C"}, QString()).index, 0);
  if (FindItemStartingWith(installed, QStringLiteral("Arial")) >= 0 || !installed.contains(QStringLiteral("Liberation Sans")))
    GTEST_SKIP() << "needs Liberation Sans installed and Arial not";
  const FamilyChoice arial = ChooseFamily(installed, QStringLiteral("Arial"));
  EXPECT_TRUE(arial.substituted);
  EXPECT_EQ(installed.value(arial.index), QStringLiteral("Liberation Sans"));
  if (installed.contains(QStringLiteral("Liberation Serif"))) {
    EXPECT_EQ(installed.value(ChooseFamily(installed, QStringLiteral("Times New Roman")).index), QStringLiteral("Liberation Serif"));
  }
}

TEST(FontFamilies, TheCommandLinePicksTheFamilyMeant) {
  const QStringList families = {"Arial", "Arial Black", "DejaVu Math TeX Gyre", "DejaVu Sans", "DejaVu Sans Mono",
                                "DejaVu Serif", "Foo Bar Baz", "Foo Qux", "FreeMono", "FreeSans", "FreeSerif",
                                "Liberation Mono", "Liberation Sans", "Liberation Serif"};
  const struct {
    const char* wanted;
    const char* picked;
  } cases[] = {{"arial", "Arial"},           {"ARIAL B", "Arial Black"},  {"dejavu", "DejaVu Sans"},
               {" DejaVu ", "DejaVu Sans"},  {"dejavu sans m", "DejaVu Sans Mono"},
               {"dejavu se", "DejaVu Serif"}, {"free", "FreeSans"},        {"liberation", "Liberation Sans"},
               {"foo", "Foo Qux"},            {"dejavu math", "DejaVu Math TeX Gyre"}};
  for (const auto& c : cases) {
    const FamilyChoice choice = PickFamily(families, QString::fromLatin1(c.wanted));
    EXPECT_EQ(families.value(choice.index), QString::fromLatin1(c.picked)) << c.wanted;
    EXPECT_FALSE(choice.substituted) << c.wanted;
  }
  EXPECT_EQ(PickFamily({}, QStringLiteral("Arial")).index, -1);
  // The window's settings keep the first family that begins with the name, as before.
  EXPECT_EQ(families.value(ChooseFamily(families, QStringLiteral("dejavu")).index), QStringLiteral("DejaVu Math TeX Gyre"));
}

TEST(FindComboItem, FirstItemStartingWithTheTextWins) {
  QComboBox combo;
  combo.addItems({QStringLiteral("Arial"), QStringLiteral("Arial Black"), QStringLiteral("Verdana")});
  combo.setCurrentIndex(2);
  EXPECT_EQ(FindComboItem(&combo, QStringLiteral("arial")), 0);
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(FindComboItem(&combo, QStringLiteral("ARIAL B")), 1);
  combo.setCurrentIndex(2);
  EXPECT_EQ(FindComboItem(&combo, QStringLiteral("Times")), -1);
  EXPECT_EQ(FindComboItem(&combo, QString()), -1);
  EXPECT_EQ(combo.currentIndex(), 2);
}

}  // namespace
}  // namespace runefold
