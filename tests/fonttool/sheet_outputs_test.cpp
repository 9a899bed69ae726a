// The sheet's image and width files for a few settings, compared byte for byte (by SHA-256)
// with files written by the tool before the atlas mode, the PNG and the descriptors came in.
// Any change here means a user's existing textures or width tables would come out different.
#include "font_sheet.h"
#include "image_writers.h"
#include "metrics_writers.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

namespace runefold {
namespace {

struct OutputCase {
  const char* name;
  SheetSettings settings;
  // SHA-256 of: BMP, 8-bit TGA, 24-bit TGA, 32-bit TGA, RAW (top-left origin), 32-bit TGA and RAW
  // (bottom-right origin), then the INI, byte and L+W+ABC width files.
  std::array<const char*, 10> digests;
};

FontSetSettings Set(const char* face, const char* size, bool bold, bool italic, bool underline, int align) {
  FontSetSettings set;
  set.face = QString::fromLatin1(face);
  set.autoSize = size == nullptr;
  set.sizeText = size ? QString::fromLatin1(size) : QString();
  set.bold = bold;
  set.italic = italic;
  set.underline = underline;
  set.align = align;
  return set;
}

SheetSettings Sheet(CharSetMode mode, int texture, bool smoothing, FontSetSettings a, FontSetSettings b,
                    std::uint32_t background, std::uint32_t foreground, bool grid) {
  SheetSettings s;
  s.mode = mode;
  s.textureSize = texture;
  s.fontSmoothing = smoothing;
  s.sets = {a, b};
  s.background = background;
  s.foreground = foreground;
  s.drawGrid = grid;
  s.gridColor = 0x00FFFF;
  return s;
}

const OutputCase kCases[] = {
    {"two fonts, automatic sizes, hard edges",
     Sheet(CharSetMode::TwoFont, 256, false, Set("DejaVu Sans", nullptr, false, false, false, kAlignCenter),
           Set("Liberation Sans", nullptr, false, false, false, kAlignCenter), 0x000000, 0xFFFFFF, false),
     {"7318cbfc501dfd74c92d2130f568d1ae56b9d381036f7c7b08cd3af7ecf88306",
      "54e878d125e4522d2f27193f6cbea8ad280a0ae32af4948569bee6623dc8fb1d",
      "6dea13e9a3ca6751f4a1b7ba110e9f8704f97e57ae2bb42161610af74b6e9a74",
      "f829c2252cc2108d6b967a6337a02c113ec0588768dcbc9573ee1627f953da58",
      "23f20563f60a86bb63def4192b30867b3531dedacc43c925cc0e24a8b515dd3b",
      "fcf9a704c9d970ef36d16a5a90d99ecf3e77b6dbd95eb91658cc682f332bcc06",
      "ec7d477aa915e49be63580409b51a7c93757178f827856abf582e74a75e1b6a3",
      "041817d5d6a6b02b080723020b3f4f853affb04d58de16293211dbd9ebe45dfb",
      "a9b81aa4446f1907a6c50a65e4c41bad02e74062a1be09b30050c5d4a9582819",
      "0d3f1ba89f8cd0b479bf9ded05338da7615f800509fabc5b1bb5202216e403de"}},
    {"full set, bold, left, colours and grid, smoothed",
     Sheet(CharSetMode::Full, 512, true, Set("Liberation Sans", nullptr, true, false, false, kAlignLeft),
           Set("DejaVu Sans", nullptr, false, false, false, kAlignCenter), 0x800000, 0x0000FF, true),
     {"94287311a0f6fa60f0b025a40979a04a0c46046d059dd7742565b1556a0d7556",
      "54d631a5122038eb86376249a3e0275b4b5689fe9e4766ecf6670db5984aa5fe",
      "d6ced5af3f41e0014212af64ad9b1398a0b3241c8e6fd917c55a84df15f4ff4f",
      "5e8faf9acfb5e5fce480dcb24489d450747b893813c8c7a078351e9590d07683",
      "704b3caeeb8214aa879d92edb66d4d6cff667353e01b962a1050829492bf5b81",
      "579d7c61d441a22009693264824efe3ca53d950fbc9c51bc6d9c8fcb5539183e",
      "6992391198bf5693eefd0f0c3c8a566306694a95f00259fba8a340c7b1817d90",
      "545b2b93aef2dde02d125defd4e850a7cce0032319bf52c2843f172419d0b4a5",
      "ae8b4a4d3ea4c367e99304c117115b1565ab4225a2f19877fe068ce76c464fe3",
      "51e4f66b42cafddea2ff80f1113487cce6b227acfb6ae74f11648871db2b59d6"}},
    {"manual sizes, italic, underline, right, smoothed",
     Sheet(CharSetMode::TwoFont, 128, true, Set("DejaVu Sans", "6", false, true, false, kAlignRight),
           Set("Liberation Sans", "5.5", false, false, true, kAlignLeft), 0x000000, 0xFFFFFF, false),
     {"1924c1398640fae50c219fb5d20b360c2f281506af5e5c426b848ef8eb8233e6",
      "a4b3f3037ff0fc8732f4d69ce37373037ae47893c50762b0b27e046cf7be2f03",
      "d6c06e281c65cb731db1908cc593e3c1752a99f7687cfee9e99e19fd7c6d3578",
      "71915c5f6fde91a98c3a35e3a046cfba29278c361065b7addc3847b181cdaed1",
      "67ea56fc122a068d8fbc3d7f840aadd8a9baf5fe019e08b4d34bd5b2dff7b085",
      "0d306da8ede6e51f9a5b219784ae97a8fe0d6df901264fd3a40b2e1411335207",
      "06dbc2c2fc2cebe9c6658edddf35d9941ba2272b8c11167fb66302ea9465cb2f",
      "2da0a72a109c5f5c438a7a5448b73cdf27a184cffb5f13310a2db14e4a4d602f",
      "e03c336d6d4c3f92b973572db15a389abf384f173b10ed4da37b3eb7f358df60",
      "50e22c45e78a06c5e614f8d8447868af16236fd67a57ace9824f5e83733129e1"}},
    {"smallest sheet, full set, large manual size",
     Sheet(CharSetMode::Full, 64, false, Set("DejaVu Sans", "9", true, true, false, kAlignCenter),
           Set("DejaVu Sans", nullptr, false, false, false, kAlignCenter), 0x203040, 0xF0E0D0, true),
     {"1bbf73fa106728e3d9fb914cab0683e4d2a9fa57f26f25836673185a638a2913",
      "f4d56c733ae15c4f924fe98cbbd59cab4c659cc36bdffeafbecbb470789a2d75",
      "f75a657db91eb4f30a3fe99b5f1b7f6d52841ff9f66d112f3e4117d13cb77541",
      "233d8d30da823f8c4bdf8d0318b33ea0619c334811062b0bac303b848845116d",
      "1ce8ad13a1074ba8ee98d20802e991db06dad9b2fc4a9651a6f12fc313fd645d",
      "d61befaf5bf0b406e274d83bf39e41c63a4853e329a83cc349234b012eab02ab",
      "4d05476cf6996c1f9f7ac2e57bfa09c07f83b1362793d82a2b54e756dfdbaa2a",
      "ce9e870235257439a2864664df03f5307f7f30f0103109bd66dc3696857f3e01",
      "5c9b622e6078bd881bd9ad7567c32c9fa933ac5fdd23b12947c2910da2616eed",
      "7b8684e8f8e6ef8307d9dce0e4f7fa374d5145b1bc1e04f727d49d36ca59db6e"}},
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

QByteArray Digest(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

class SheetOutputs : public ::testing::TestWithParam<OutputCase> {};

TEST_P(SheetOutputs, AreByteIdenticalToTheRecordedFiles) {
  RUNEFOLD_NEED_FONT("DejaVu Sans");
  RUNEFOLD_NEED_FONT("Liberation Sans");
  const OutputCase& c = GetParam();
  QImage sheet;
  SheetTables tables;
  RenderFontSheet(c.settings, sheet, tables);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Image {
    ImageFormat format;
    int origin;
  };
  const Image images[7] = {{ImageFormat::Bmp, kOriginTopLeft},         {ImageFormat::Tga8, kOriginTopLeft},
                           {ImageFormat::Tga24, kOriginTopLeft},       {ImageFormat::Tga32, kOriginTopLeft},
                           {ImageFormat::Raw, kOriginTopLeft},         {ImageFormat::Tga32, kOriginBottomRight},
                           {ImageFormat::Raw, kOriginBottomRight}};
  std::array<QByteArray, 10> actual;
  for (int i = 0; i < 7; ++i) {
    const QString path = dir.filePath(QStringLiteral("sheet%1").arg(i));
    ASSERT_FALSE(SaveSheetImage(images[i].format, sheet, path, images[i].origin).has_value());
    actual[static_cast<std::size_t>(i)] = Digest(test::ReadAll(path));
  }
  actual[7] = Digest(MetricsFileContent(MetricsFormat::Ini, tables));
  actual[8] = Digest(MetricsFileContent(MetricsFormat::Bytes, tables));
  actual[9] = Digest(MetricsFileContent(MetricsFormat::PlacementAbc, tables));
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_EQ(actual[i].toStdString(), std::string(c.digests[i])) << c.name << ", output " << i;
}

INSTANTIATE_TEST_SUITE_P(RecordedSettings, SheetOutputs, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace runefold
