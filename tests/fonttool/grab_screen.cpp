// Saves a rectangle of the X display as a PNG: the real screenshots of the real program under
// Xvfb (tools/runefold-screenshots.sh). runefold_grab_screen OUT.png [X Y WIDTH HEIGHT]
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2 && argc != 6) {
    std::fputs("usage: runefold_grab_screen OUT.png [X Y WIDTH HEIGHT]\n", stderr);
    return 2;
  }
  int box[4] = {0, 0, -1, -1};
  for (int i = 0; argc == 6 && i < 4; ++i) box[i] = std::atoi(argv[i + 2]);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, box[0], box[1], box[2], box[3]);
  return !shot.isNull() && shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
