// Atlases of real fonts, their descriptors and files, and the sheet's PNG and descriptor.
#include "ansi_text.h"
#include "atlas_command_line.h"
#include "atlas_files.h"
#include "font_atlas.h"
#include "font_face.h"
#include "font_locator.h"
#include "font_sheet.h"
#include "sheet_descriptor.h"
#include "sheet_png.h"
#include "test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

namespace runefold::atlas {
namespace {

// FindFontFile returns an optional-like result; when DejaVu Sans is not found this yields an empty
// string, which NEED_DEJAVU treats as "not installed".
std::string DejaVuPath() {
  const auto file = FindFontFile("DejaVu Sans", false, false);
  return file ? file->path : std::string();
}

// Declares the local `dejavu` in the test's own scope, so it must come before any line that uses
// that name; an empty path skips the test rather than failing it.
#define NEED_DEJAVU()                                                        \
  const std::string dejavu = DejaVuPath();                                   \
  if (dejavu.empty()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)"

// Builds settings for the 95 printable ASCII codes 32..126 on 256x256 pages; every other setting
// keeps its default, which later tests change one field at a time.
AtlasSettings Ascii(const std::string& path) {
  AtlasSettings s;
  s.fontPath = path;
  for (char32_t c = 32; c < 127; ++c) s.chars.push_back(c);
  s.pageWidth = s.pageHeight = 256;
  return s;
}

// Picks the page that holds a character by its page index; the index is only cast, not
// range-checked.
const AtlasPage& PageOf(const FontAtlas& atlas, const AtlasChar& c) { return atlas.pages[static_cast<std::size_t>(c.page)]; }

// Pages store one byte per pixel, row by row: on a 256-wide page, pixel (3, 2) is values[2 * 256 +
// 3] = values[515].
std::uint8_t At(const AtlasPage& page, int x, int y) {
  return page.values[static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width) + static_cast<std::size_t>(x)];
}

// The glyph of `code` rasterised on its own, as the atlas should hold it.
CoverageImage LoneGlyph(const AtlasSettings& s, char32_t code) {
  // Uses the same pixel size, hinting, antialias and supersample as the atlas settings, so the
  // lone raster can be compared with the atlas byte for byte.
  std::string error;
  auto face = FontFace::Open(s.fontPath, 0, error);
  face->SetPixelSize(s.pixelSize);
  FT_Outline* outline = face->LoadOutline(face->GlyphIndex(code), s.lightHinting);
  return RasteriseOutline(face->Library(), *outline, s.antialias, s.supersample);
}

// Each glyph's rectangle must equal its lone raster framed by `padding` rows and columns of zeros,
// and every page pixel outside all rectangles must be zero.
TEST(FontAtlas, PagesHoldEachGlyphInsideItsRectangleAndNothingElse) {
  NEED_DEJAVU();
  // Each tuple is (antialias, supersample, padding): grey, 1-bit and supersampled rasterising,
  // with padding 0, 2 and 1.
  for (const auto& [antialias, supersample, padding] : {std::tuple{Antialias::Grey, 1, 0}, std::tuple{Antialias::None, 1, 2},
                                                        std::tuple{Antialias::Grey, 4, 1}}) {
    AtlasSettings s = Ascii(dejavu);
    s.antialias = antialias;
    s.supersample = supersample;
    s.padding = {padding, padding, padding, padding};
    const FontAtlas atlas = BuildFontAtlas(s);
    ASSERT_TRUE(atlas.ok) << atlas.error;
    ASSERT_EQ(atlas.chars.size(), 95u);
    // One flag per page pixel, set for pixels inside some glyph's rectangle, so the pass after the
    // glyph loop can look for ink outside them.
    std::vector<std::vector<bool>> owned(atlas.pages.size());
    for (std::size_t p = 0; p < atlas.pages.size(); ++p) owned[p].assign(atlas.pages[p].values.size(), false);
    for (const AtlasChar& c : atlas.chars) {
      // Characters with no ink, such as the space, have no rectangle to compare.
      if (c.width == 0) continue;
      const CoverageImage lone = LoneGlyph(s, c.code);
      // The rectangle adds padding on both sides: a box 12 wide with padding 2 gives a width of
      // 16.
      ASSERT_EQ(c.width, lone.box.width + 2 * padding);
      EXPECT_EQ(c.xoffset, lone.box.left - padding);
      // yoffset counts down from the baseline to the rectangle's top: base 30, box top 23 and
      // padding 1 give 30 - 23 - 1 = 6.
      EXPECT_EQ(c.yoffset, atlas.base - lone.box.top - padding);
      const AtlasPage& page = PageOf(atlas, c);
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          // Moves from rectangle coordinates into the lone raster's coordinates; anything that
          // falls in the padding margin must be 0.
          const int ix = x - padding, iy = y - padding;
          const bool image = ix >= 0 && iy >= 0 && ix < lone.box.width && iy < lone.box.height;
          const std::uint8_t want = image ? lone.pixels[static_cast<std::size_t>(iy * lone.box.width + ix)] : 0;
          ASSERT_EQ(At(page, c.x + x, c.y + y), want) << "U+" << std::hex << static_cast<unsigned>(c.code) << " at " << x << "," << y;
          owned[static_cast<std::size_t>(c.page)][static_cast<std::size_t>((c.y + y) * page.width + c.x + x)] = true;
        }
      }
    }
    // The second pass: any pixel no rectangle claimed must be empty.
    for (std::size_t p = 0; p < atlas.pages.size(); ++p)
      for (std::size_t k = 0; k < owned[p].size(); ++k)
        if (!owned[p][k]) {
          ASSERT_EQ(atlas.pages[p].values[k], 0) << "stray ink at " << k;
        }
  }
}

// An 8x supersampled raster must have the same box as the exact one and differ by less than 6 (out
// of 255) per pixel on average.
TEST(FontAtlas, SupersamplingAgreesWithExactCoverage) {
  NEED_DEJAVU();
  AtlasSettings exact = Ascii(dejavu);
  AtlasSettings sampled = exact;
  sampled.supersample = 8;
  for (char32_t code : {U'a', U'g', U'@', U'W'}) {
    const CoverageImage a = LoneGlyph(exact, code);
    const CoverageImage b = LoneGlyph(sampled, code);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    double sum = 0;
    // The uint8 values are promoted to int before subtracting, so a negative difference stays
    // negative and std::abs applies.
    for (std::size_t k = 0; k < a.pixels.size(); ++k) sum += std::abs(a.pixels[k] - b.pixels[k]);
    EXPECT_LT(sum / static_cast<double>(a.pixels.size()), 6.0) << static_cast<int>(code);
  }
}

// Checks the distance field against plain coverage: covered pixels read 128 or more, empty ones
// less than 128.
TEST(FontAtlas, DistanceFieldIsInsideWhereTheGlyphIsCovered) {
  NEED_DEJAVU();
  AtlasSettings s = Ascii(dejavu);
  s.distanceField = true;
  s.distanceRange = 6;
  const FontAtlas atlas = BuildFontAtlas(s);
  ASSERT_TRUE(atlas.ok) << atlas.error;
  // The margin is range / 2 = 3 on each side, although the settings' own padding was left at its
  // default.
  EXPECT_EQ(atlas.padding, (std::array<int, 4>{3, 3, 3, 3}));  // the field's margin is padding
  const AtlasSettings plain = Ascii(dejavu);
  for (const AtlasChar& c : atlas.chars) {
    if (c.width == 0) continue;
    const CoverageImage cover = LoneGlyph(plain, c.code);
    const AtlasPage& page = PageOf(atlas, c);
    // The field's rectangle is the plain coverage box plus 3 pixels on each side.
    ASSERT_EQ(c.width, cover.box.width + 6);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // Offsets by the 3-pixel margin to reach coverage coordinates.
        const int ix = x - 3, iy = y - 3;
        const bool image = ix >= 0 && iy >= 0 && ix < cover.box.width && iy < cover.box.height;
        const int coverage = image ? cover.pixels[static_cast<std::size_t>(iy * cover.box.width + ix)] : 0;
        const int field = At(page, c.x + x, c.y + y);
        // Fully covered pixels are inside, empty ones outside; the edge pixels may go either way.
        if (coverage == 255) {
          EXPECT_GE(field, 128) << "U+" << std::hex << static_cast<unsigned>(c.code) << " " << x << "," << y;
        } else if (coverage == 0) {
          EXPECT_LT(field, 128) << "U+" << std::hex << static_cast<unsigned>(c.code) << " " << x << "," << y;
        }
      }
    }
    // The outermost ring is a full range/2 from the outline: the field has faded to 0.
    EXPECT_EQ(At(page, c.x, c.y), 0);
  }
}

// A duplicate 'A' gives one character; codes the font lacks go to `missing`, listed in ascending
// order although they were asked for in the other order.
TEST(FontAtlas, MissingCharactersAndBadSettingsAreReported) {
  NEED_DEJAVU();
  AtlasSettings s = Ascii(dejavu);
  s.chars = {U'A', 0x10FFFD, U'A', 0xE000};
  FontAtlas atlas = BuildFontAtlas(s);
  ASSERT_TRUE(atlas.ok);
  EXPECT_EQ(atlas.chars.size(), 1u);
  EXPECT_EQ(atlas.missing, (std::vector<char32_t>{0xE000, 0x10FFFD}));

  struct Bad {
    const char* what;
    AtlasSettings settings;
  };
  // Each bad setting must be refused with ok false and a non-empty error rather than a partial
  // atlas.
  AtlasSettings tiny = Ascii(dejavu), huge = Ascii(dejavu), noFile = Ascii(dejavu), page = Ascii(dejavu);
  tiny.pageWidth = 8;  // glyphs of 32 pixels do not fit
  huge.pixelSize = 5000;
  noFile.fontPath = "/nonexistent/font.ttf";
  page.pageHeight = 0;
  for (const Bad& b : {Bad{"page too small", tiny}, Bad{"size", huge}, Bad{"file", noFile}, Bad{"page size", page}}) {
    const FontAtlas r = BuildFontAtlas(b.settings);
    EXPECT_FALSE(r.ok) << b.what;
    EXPECT_FALSE(r.error.empty()) << b.what;
  }
  // A file that is not a font at all.
  QTemporaryDir dir;
  const QString junk = dir.filePath(QStringLiteral("junk.ttf"));
  // SaveBytes returns an error only on failure; 300 bytes of 'x' are a file that exists but is not
  // a font.
  ASSERT_FALSE(SaveBytes(QByteArray(300, 'x'), junk).has_value());
  noFile.fontPath = junk.toStdString();
  EXPECT_FALSE(BuildFontAtlas(noFile).ok);
}

// --- descriptors -------------------------------------------------------------------------------

TEST(FontDescriptorFiles, TextAndJsonCarryTheSameRecords) {
  NEED_DEJAVU();
  AtlasSettings s = Ascii(dejavu);
  // Together with the distance field, whose range defaults to 8 as checked at the end, the written
  // padding is the given padding plus range/2: {1,2,3,4} becomes 5,6,7,8.
  s.padding = {1, 2, 3, 4};
  s.spacingX = 2;
  s.spacingY = 3;
  // Pages of 128x128 are too small for all 95 glyphs, which forces more than one page.
  s.pageWidth = s.pageHeight = 128;  // several pages
  s.distanceField = true;
  const FontAtlas atlas = BuildFontAtlas(s);
  ASSERT_TRUE(atlas.ok) << atlas.error;
  ASSERT_GT(atlas.pages.size(), 1u);
  QTemporaryDir dir;
  const QString fnt = dir.filePath(QStringLiteral("demo.fnt"));
  const QString json = dir.filePath(QStringLiteral("demo.json"));
  AtlasOutputs outputs;
  outputs.descriptors = QStringList{fnt, json};
  // The face name holds double quotes: the text format writes them as single quotes, while JSON
  // keeps them.
  ASSERT_FALSE(SaveAtlas(atlas, s, outputs, QStringLiteral("Demo \"Quoted\"")).has_value());

  const QString text = QString::fromUtf8(test::ReadAll(fnt));
  EXPECT_TRUE(text.startsWith(QStringLiteral("info face=\"Demo 'Quoted'\" size=32 ")));
  EXPECT_TRUE(text.contains(QStringLiteral(" padding=5,6,7,8 spacing=2,3 ")));
  EXPECT_TRUE(text.contains(QStringLiteral("\ndistanceField fieldType=sdf distanceRange=8\n")));
  const QJsonObject root = QJsonDocument::fromJson(test::ReadAll(json)).object();
  EXPECT_EQ(root[QStringLiteral("info")].toObject()[QStringLiteral("face")].toString(), QStringLiteral("Demo \"Quoted\""));
  const QJsonArray pages = root[QStringLiteral("pages")].toArray();
  ASSERT_EQ(static_cast<std::size_t>(pages.size()), atlas.pages.size());
  for (qsizetype p = 0; p < pages.size(); ++p) {
    // Page files are named after the descriptor's stem with _<index>.png and are written next to
    // it.
    EXPECT_EQ(pages[p].toString(), QStringLiteral("demo_%1.png").arg(p));
    EXPECT_TRUE(text.contains(QStringLiteral("page id=%1 file=\"demo_%1.png\"").arg(p)));
    const QImage image(dir.filePath(pages[p].toString()));
    ASSERT_EQ(image.size(), QSize(128, 128));
    EXPECT_EQ(image.pixelColor(0, 0).rgb(), qRgb(255, 255, 255));
  }

  // Every char line of the text equals the JSON record, field by field.
  const QRegularExpression charLine(QStringLiteral("^char (.*)$"), QRegularExpression::MultilineOption);
  const QJsonArray chars = root[QStringLiteral("chars")].toArray();
  // With MultilineOption, ^ and $ match at each line, so every "char ..." line is captured; its
  // key=value fields are compared as integers with the JSON record in the same position.
  auto matches = charLine.globalMatch(text);
  qsizetype n = 0;
  while (matches.hasNext()) {
    const QString line = matches.next().captured(1);
    // Guards against the text holding more char lines than the JSON has records.
    ASSERT_LT(n, chars.size());
    const QJsonObject record = chars[n++].toObject();
    for (const QString& field : line.split(u' ')) {
      const QStringList kv = field.split(u'=');
      EXPECT_EQ(record[kv[0]].toInt(), kv[1].toInt()) << kv[0].toStdString();
    }
  }
  // One char line for each of the 95 ASCII characters, so the JSON cannot hold extra records
  // either.
  EXPECT_EQ(n, 95);
  EXPECT_EQ(root[QStringLiteral("kernings")].toArray().size(), static_cast<qsizetype>(atlas.kernings.size()));
  EXPECT_EQ(root[QStringLiteral("distanceField")].toObject()[QStringLiteral("distanceRange")].toDouble(), 8.0);
}

// Each invalid option must end with exit code 2 and an error message that names the option.
TEST(AtlasCommandLine, BadArgumentsAreRefusedWithTheirName) {
  const char* const cases[][2] = {{"--size", "2"}, {"--padding", "1,2"}, {"--page", "0"}, {"--page", "10x"},
                                  {"--antialias", "fuzzy"}, {"--supersample", "9"}, {"--sdf-range", "0"},
                                  {"--hinting", "full"}, {"--ranges", "nope"}};
  for (const auto& c : cases) {
    QString out, err;
    QTextStream o(&out), e(&err);
    // Arguments start with the program name and the "atlas" mode; --output is given so only the
    // bad option can cause the refusal.
    const int code = RunAtlasCommandLine({"Runefold", "atlas", c[0], c[1], "--output", "/tmp/none.fnt"}, o, e);
    EXPECT_EQ(code, 2) << c[0] << " " << c[1];
    EXPECT_TRUE(err.contains(QString::fromLatin1(c[0]))) << err.toStdString();
  }
  QString out, err;
  QTextStream o(&out), e(&err);
  // A family that is not installed gets the system's stand-in, as in the sheet mode, and says so.
  QTemporaryDir dir;
  // An unknown family still succeeds with exit code 0, using a substitute font and reporting it on
  // the error stream.
  EXPECT_EQ(RunAtlasCommandLine({"Runefold", "atlas", "--font", "No Such Family Anywhere", "--output",
                                 dir.filePath(QStringLiteral("x.fnt"))}, o, e), 0);
  // QTextStream buffers its output; without the flush `err` may still be empty when it is checked.
  e.flush();
  EXPECT_TRUE(err.contains(QStringLiteral("\"No Such Family Anywhere\" is not installed; using "))) << err.toStdString();
  // Without --output there is nothing to write, so the command fails with 2.
  EXPECT_EQ(RunAtlasCommandLine({"Runefold", "atlas"}, o, e), 2);  // nothing to write
  // --help succeeds and prints the usage text, which lists --sdf-range, to the output stream.
  EXPECT_EQ(RunAtlasCommandLine({"Runefold", "atlas", "--help"}, o, e), 0);
  EXPECT_TRUE(out.contains(QStringLiteral("--sdf-range")));
}

}  // namespace
}  // namespace runefold::atlas

namespace runefold {
namespace {

// Colours are stored blue in the high byte, red in the low byte: 0x3366FF is read back from the
// PNG as RGB 0xFF6633.
SheetSettings Sheet(CharSetMode mode, bool smoothing, bool grid, int texture = 256) {
  SheetSettings s;
  s.mode = mode;
  s.textureSize = texture;
  s.fontSmoothing = smoothing;
  s.drawGrid = grid;
  s.sets[0].face = QStringLiteral("Liberation Sans");
  s.sets[1].face = QStringLiteral("DejaVu Sans");
  s.foreground = 0x3366FF;  // red 0xFF, green 0x66, blue 0x33
  s.background = 0x112233;
  return s;
}

TEST(SheetPng, AlphaIsTheCoverageAndColourTheForeground) {
  RUNEFOLD_NEED_FONT("Liberation Sans");
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  for (bool smoothing : {false, true}) {
    const SheetSettings s = Sheet(CharSetMode::TwoFont, smoothing, false);
    // White on black makes each reference pixel's red channel equal its coverage, which the PNG's
    // alpha must reproduce.
    SheetSettings white = s;
    white.foreground = 0xFFFFFF;
    white.background = 0x000000;
    QImage reference;
    SheetTables tables;
    RenderFontSheet(white, reference, tables);
    const QImage png = SheetPngImage(s);
    ASSERT_EQ(png.size(), reference.size());
    int transparent = 0;
    for (int y = 0; y < png.height(); ++y) {
      for (int x = 0; x < png.width(); ++x) {
        const QColor c = png.pixelColor(x, y);
        ASSERT_EQ(c.alpha(), qRed(reference.pixel(x, y))) << x << "," << y;
        ASSERT_EQ(c.rgb() & 0xFFFFFF, 0xFF6633u);
        transparent += c.alpha() == 0;
      }
    }
    // Most of a sheet is empty background, so more than half the pixels must be fully transparent.
    EXPECT_GT(transparent, png.width() * png.height() / 2);
  }
  // With the grid, its lines are opaque in the grid colour.
  const QImage grid = SheetPngImage(Sheet(CharSetMode::Full, false, true));
  EXPECT_EQ(grid.pixelColor(0, 5).alpha(), 255);
  EXPECT_EQ(grid.pixelColor(0, 5).rgb() & 0xFFFFFF, 0xFFFF00u);
}

TEST(SheetDescriptorFile, CellsPlacementAndKerningOfEachSet) {
  RUNEFOLD_NEED_FONT("Liberation Sans");
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  // A 512 texture with 32-pixel cells gives 16 cells per row.
  const SheetSettings s = Sheet(CharSetMode::TwoFont, true, false, 512);
  QImage sheet;
  SheetTables tables;
  const RenderReport report = RenderFontSheet(s, sheet, tables);
  // TwoFont mode writes one descriptor per font set.
  EXPECT_EQ(SheetDescriptorCount(s), 2);
  for (int set = 0; set < 2; ++set) {
    const atlas::FontDescriptor d = SheetDescriptor(s, report, tables, set, QStringLiteral("sheet.png"));
    // Each set covers codes 32..159, which is 128 characters.
    ASSERT_EQ(d.chars.size(), 128u);
    EXPECT_EQ(d.scaleW, 512);
    EXPECT_EQ(d.pages, std::vector<std::string>{"sheet.png"});
    EXPECT_EQ(d.redChnl, 4);    // 0xFF
    EXPECT_EQ(d.greenChnl, 0);  // 0x66: the colour's own value
    for (const atlas::DescriptorChar& c : d.chars) {
      // The cell of the character: codes 32..159 from the set's first cell on.
      int code = -1;
      // Finds the ANSI code whose Unicode value is this record's id; if several codes share it,
      // the last one wins.
      for (int k = 32; k < 160; ++k)
        if (AnsiToUnicode(static_cast<unsigned char>(k)).unicode() == c.id) code = k;
      ASSERT_GE(code, 32) << c.id;
      // Set 1's cells follow set 0's 128 cells: set 1, code 65 gives cell 161, so x = 32 * (161 %
      // 16) = 32 and y = 32 * 10 = 320.
      const int cell = set * 128 + code - 32;
      EXPECT_EQ(c.x, 32 * (cell % 16));
      EXPECT_EQ(c.y, 32 * (cell / 16));
      EXPECT_EQ(c.width, 32);
      EXPECT_EQ(c.xadvance, tables.charWidths[static_cast<std::size_t>(cell)]);
      // The pen position of the cell is its x minus the glyph's xoffset.
      EXPECT_EQ(c.x - c.xoffset, tables.charMetrics[static_cast<std::size_t>(cell)].x);  // the pen
    }
    // Both fonts kern "A" before "V".
    bool av = false;
    // Kerning records use character codes here, so 'A' and 'V' are compared directly.
    for (const atlas::DescriptorKerning& k : d.kernings) av |= k.first == 'A' && k.second == 'V' && k.amount < 0;
    EXPECT_TRUE(av) << "set " << set;
  }
  // The second descriptor's path inserts "-2" before the extension.
  EXPECT_EQ(SecondDescriptorPath(QStringLiteral("/a/b/font.fnt")), QStringLiteral("/a/b/font-2.fnt"));
  // Full mode has a single set and writes one descriptor.
  EXPECT_EQ(SheetDescriptorCount(Sheet(CharSetMode::Full, false, false)), 1);
}

}  // namespace
}  // namespace runefold
