// zarnx-viewer: walks through an OpenArena level with the library doing the engine's work.
//   zarnx-viewer [MAP]                       the interactive viewer (needs a display)
//   zarnx-viewer --pictures DIR [MAP]        the walkthrough's pictures as PNG files
//   zarnx-viewer --time-frames N [MAP]       a timing run of N frames at 1280 x 720
//   zarnx-viewer --check-maps [MAP...]       opens every level (or the named ones) and draws it
//   zarnx-viewer --list-maps | --list-players
// Without a display the three runs start a private Xvfb.
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSurfaceFormat>
#include <cstdio>
#include <memory>

#include "game.h"
#include "game_files.h"
#include "library_api.h"
#include "offscreen_target.h"
#include "picture_run.h"
#include "private_display.h"
#include "viewer_window.h"

namespace {

// The window-less runs are recognised before Qt starts, so the display can be provided first.
bool Headless(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    for (const char* option : {"--pictures", "--time-frames", "--check-maps", "--list-maps", "--list-players"}) {
      if (a == option || a.rfind(std::string(option) + "=", 0) == 0) return true;
    }
  }
  return false;
}

bool ParseSize(const QString& text, int& width, int& height) {
  const QStringList parts = text.split('x');
  bool a = false, b = false;
  if (parts.size() != 2) return false;
  width = parts[0].toInt(&a);
  height = parts[1].toInt(&b);
  return a && b && width >= 16 && height >= 16 && width <= 8192 && height <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
  viewer::PrivateDisplay display;
  if (viewer::PrivateDisplay::Needed() && Headless(argc, argv)) {
    std::string error;
    if (!display.Start(1920, 1080, &error)) {
      std::fprintf(stderr, "zarnx-viewer: %s\n", error.c_str());
      return 1;
    }
  }
  QSurfaceFormat::setDefaultFormat(viewer::ViewerSurfaceFormat());
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName("zarnx-viewer");

  QCommandLineParser parser;
  parser.setApplicationDescription("Walks through an OpenArena level, the ZarnMathLIB library doing the engine's work.");
  parser.addHelpOption();
  parser.addPositionalArgument("map", "The level (a name such as oa_dm1, or a .bsp file); with --check-maps, any number.");
  const QCommandLineOption player("player", "The MD3 player model standing in the level (default sarge).", "name", "sarge");
  const QCommandLineOption md2("md2", "The MD2 model standing beside it.", "file",
                               "/usr/share/assimp/models/MD2/sydney.md2");
  const QCommandLineOption pak("pak-folder", "A folder of .pk3 archives (may be repeated; default: the installed game).",
                               "folder");
  const QCommandLineOption pictures("pictures", "Write the walkthrough's pictures into folder and quit.", "folder");
  const QCommandLineOption count("count", "How many pictures (default 4).", "n", "4");
  const QCommandLineOption size("size", "Picture size (default 1280x720).", "WxH", "1280x720");
  const QCommandLineOption timeFrames("time-frames", "Draw n frames along the path and report the timings.", "n");
  const QCommandLineOption checkMaps("check-maps", "Open and draw every level (or the ones named) and quit.");
  const QCommandLineOption listMaps("list-maps", "Print the levels of the archives.");
  const QCommandLineOption listPlayers("list-players", "Print the player models of the archives.");
  parser.addOptions({player, md2, pak, pictures, count, size, timeFrames, checkMaps, listMaps, listPlayers});
  parser.process(app);

  viewer::RunOptions run;
  if (!ParseSize(parser.value(size), run.width, run.height)) {
    std::fprintf(stderr, "zarnx-viewer: --size takes WIDTHxHEIGHT\n");
    return 2;
  }
  run.pictures = std::clamp(parser.value(count).toInt(), 1, 100);
  run.scene.player = parser.value(player).toStdString();
  run.scene.md2 = parser.value(md2).toStdString();
  const QStringList positional = parser.positionalArguments();
  if (!positional.isEmpty()) run.scene.map = positional[0].toStdString();

  viewer::BoundLibrary library;
  if (!library.ok()) {
    std::fprintf(stderr, "zarnx-viewer: %s\n", library.error().c_str());
    return 1;
  }
  const viewer::ZarnApi& api = library.api();
  api.InitMathLIB();

  std::vector<std::string> folders;
  for (const QString& f : parser.values(pak)) folders.push_back(f.toStdString());
  viewer::Game game;
  std::string error;
  if (!game.Open(folders, &error)) {
    std::fprintf(stderr, "zarnx-viewer: %s\n", error.c_str());
    return 1;
  }
  const std::vector<std::string> maps = viewer::MapNames(game.files());

  int status = 0;
  if (parser.isSet(listMaps) || parser.isSet(listPlayers)) {
    for (const std::string& name : parser.isSet(listMaps) ? maps : viewer::PlayerNames(game.files())) {
      std::printf("%s\n", name.c_str());
    }
  } else if (parser.isSet(pictures)) {
    status = viewer::WritePictures(api, game, run, parser.value(pictures).toStdString());
  } else if (parser.isSet(timeFrames)) {
    status = viewer::TimeFrames(api, game, run, std::clamp(parser.value(timeFrames).toInt(), 1, 100000));
  } else if (parser.isSet(checkMaps)) {
    std::vector<std::string> chosen;
    for (const QString& m : positional) chosen.push_back(m.toStdString());
    status = viewer::CheckMaps(api, game, run, chosen.empty() ? maps : chosen);
  } else {
    viewer::ViewerWindow window(api, game, run.scene, maps);
    window.resize(run.width, run.height);
    window.show();
    status = app.exec();
  }
  api.FreeMathLIB();
  return status;
}
