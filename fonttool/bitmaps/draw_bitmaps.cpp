// Draws the program's bitmaps at their fixed sizes and writes them, with the resource list that
// embeds them, into the folder given as the only argument. Run at build time.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const QColor kInk(32, 32, 40);
const QColor kAccent(200, 60, 40);

// Pixel art: '#' ink, '+' accent, anything else transparent.
QImage PixelArt(const std::vector<const char*>& rows) {
  const int h = static_cast<int>(rows.size());
  const int w = static_cast<int>(std::strlen(rows.front()));
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (rows[y][x] == '#') image.setPixelColor(x, y, kInk);
      if (rows[y][x] == '+') image.setPixelColor(x, y, kAccent);
    }
  return image;
}

// A sheet of 4 x 4 cells with glyph-like marks and the origin corner marked; the bottom-right
// picture is the top-left one turned by 180 degrees, as the file is.
QImage OriginPicture(bool bottomRight) {
  QImage image(96, 96, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  if (bottomRight) {
    p.translate(96, 96);
    p.rotate(180);
  }
  p.fillRect(12, 12, 72, 72, QColor(20, 20, 28));
  p.setPen(QPen(QColor(90, 90, 110), 1));
  for (int k = 0; k <= 4; ++k) {
    p.drawLine(12 + k * 18, 12, 12 + k * 18, 84);
    p.drawLine(12, 12 + k * 18, 84, 12 + k * 18);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(235, 235, 235));
  for (int c = 0; c < 16; ++c) {
    const int x = 12 + (c % 4) * 18, y = 12 + (c / 4) * 18;
    p.drawRect(x + 5, y + 4, 3, 10);
    if (c % 3 != 1) p.drawRect(x + 8, y + 4, 5, 3);
    if (c % 2 == 0) p.drawRect(x + 8, y + 11, 5, 3);
  }
  p.setBrush(kAccent);
  p.drawEllipse(QPointF(12, 12), 7, 7);
  p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(22, 4, 44, 4);
  p.drawLine(44, 4, 39, 0);
  p.drawLine(4, 22, 4, 44);
  p.drawLine(4, 44, 0, 39);
  return image;
}

QImage Logo() {
  QImage image(240, 69, QImage::Format_ARGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient back(0, 0, 0, 69);
  back.setColorAt(0, QColor(36, 40, 60));
  back.setColorAt(1, QColor(14, 16, 26));
  p.fillRect(image.rect(), back);
  // A small 4 x 4 sheet of runes at the left.
  p.setPen(QPen(QColor(240, 200, 90), 2, Qt::SolidLine, Qt::RoundCap));
  for (int c = 0; c < 16; ++c) {
    const double x = 10 + (c % 4) * 13, y = 9 + (c / 4) * 13;
    p.drawLine(QPointF(x + 3, y + 1), QPointF(x + 3, y + 10));
    if (c % 2) p.drawLine(QPointF(x + 3, y + 1), QPointF(x + 9, y + 5));
    else p.drawLine(QPointF(x + 3, y + 5), QPointF(x + 9, y + 9));
  }
  // The name fills the room right of the runes with a margin, whatever the installed bold face's
  // width: the largest pixel size from 34 down that fits.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  QPainterPath text;
  for (int pixels = 34; pixels >= 12; --pixels) {
    font.setPixelSize(pixels);
    text = QPainterPath();
    text.addText(QPointF(72, 46), font, QStringLiteral("Runefold"));
    if (text.boundingRect().right() <= 228) break;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(245, 245, 250));
  p.drawPath(text);
  p.setBrush(QColor(240, 200, 90));
  p.drawRect(72, 54, 156, 3);
  return image;
}

QImage Icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size / 32.0;
  p.scale(s, s);
  p.setBrush(QColor(30, 34, 52));
  p.setPen(QPen(QColor(240, 200, 90), 2));
  p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
  p.setPen(QPen(QColor(245, 245, 250), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(11, 8), QPointF(11, 24));
  p.drawLine(QPointF(11, 8), QPointF(21, 14));
  p.drawLine(QPointF(11, 16), QPointF(21, 24));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: draw_bitmaps OUTPUT_FOLDER\n", stderr);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.exists() && !QDir().mkpath(out.path())) return 1;

  const std::vector<std::pair<QString, QImage>> bitmaps = {
      {"TLB_BOLD", PixelArt({"...........", ".#######...", "..##...##..", "..##...##..", "..##...##..",
                             "..######...", "..##...##..", "..##...##..", "..##...##..", ".#######...",
                             "..........."})},
      {"TLB_ITALIC", PixelArt({"...........", ".....####..", "......##...", "......##...", ".....##....",
                               ".....##....", ".....##....", "....##.....", "....##.....", "..####.....",
                               "..........."})},
      {"TLB_UNDERLINE", PixelArt({".##....##..", ".##....##..", ".##....##..", ".##....##..", ".##....##..",
                                  ".##....##..", ".##....##..", "..######...", "...........", "+++++++++..",
                                  "..........."})},
      {"TLB_LEFT", PixelArt({"................", "................", "##############..", "................",
                             "#########.......", "................", "##############..", "................",
                             "#########.......", "................", "##############..", "................",
                             "#########.......", "................", "................", "................"})},
      {"TLB_CENTER", PixelArt({"................", "................", ".##############.", "................",
                               "....#########...", "................", ".##############.", "................",
                               "....#########...", "................", ".##############.", "................",
                               "....#########...", "................", "................", "................"})},
      {"TLB_RIGHT", PixelArt({"................", "................", "..##############", "................",
                              ".......#########", "................", "..##############", "................",
                              ".......#########", "................", "..##############", "................",
                              ".......#########", "................", "................", "................"})},
      {"ORIGIN_TL", OriginPicture(false)},
      {"ORIGIN_BR", OriginPicture(true)},
      {"LOGO", Logo()},
      {"ICON16", Icon(16)},
      {"ICON32", Icon(32)},
  };

  QFile qrc(out.filePath(QStringLiteral("runefold_bitmaps.qrc")));
  if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  QTextStream list(&qrc);
  list << "<RCC>\n  <qresource prefix=\"/bitmaps\">\n";
  for (const auto& [name, image] : bitmaps) {
    const QString file = name + QStringLiteral(".png");
    if (!image.save(out.filePath(file), "PNG")) return 1;
    list << "    <file alias=\"" << name << "\">" << file << "</file>\n";
  }
  list << "  </qresource>\n</RCC>\n";
  return 0;
}
