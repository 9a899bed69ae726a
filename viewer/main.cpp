// zarnx-viewer: walks through an OpenArena level with the library doing the engine's work.
//   zarnx-viewer [MAP]                       the interactive viewer (needs a display)
//   zarnx-viewer --pictures DIR [MAP]        the walkthrough's pictures as PNG files
//   zarnx-viewer --time-frames N [MAP]       a timing run of N frames at 1280 x 720
//   zarnx-viewer --check-maps [MAP...]       opens every level (or the named ones) and draws it
//   zarnx-viewer --list-maps | --list-players
// Without a display the three drawing runs start a private Xvfb. The command line is read
// before Qt's GUI starts, so --help and the lists work on a machine without any display.
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSurfaceFormat>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "game.h"
#include "game_files.h"
#include "library_api.h"
#include "offscreen_target.h"
#include "picture_run.h"
#include "private_display.h"
#include "viewer_window.h"

namespace {

struct Options {
  QCommandLineOption player{"player", "The MD3 player model standing in the level (default sarge).", "name", "sarge"};
  QCommandLineOption md2{"md2", "The MD2 model standing beside it.", "file", "/usr/share/assimp/models/MD2/sydney.md2"};
  QCommandLineOption pak{"pak-folder", "A folder of .pk3 archives (may be repeated; default: the installed game).",
                         "folder"};
  QCommandLineOption pictures{"pictures", "Write the walkthrough's pictures into folder and quit.", "folder"};
  QCommandLineOption count{"count", "How many pictures (default 4).", "n", "4"};
  QCommandLineOption size{"size", "Picture size (default 1280x720).", "WxH", "1280x720"};
  QCommandLineOption timeFrames{"time-frames", "Draw n frames along the path and report the timings.", "n"};
  QCommandLineOption checkMaps{"check-maps", "Open and draw every level (or the ones named) and quit."};
  QCommandLineOption listMaps{"list-maps", "Print the levels of the archives."};
  QCommandLineOption listPlayers{"list-players", "Print the player models of the archives."};
};

bool ParseSize(const QString& text, int& width, int& height) {
  const QStringList parts = text.split('x');
  bool a = false, b = false;
  if (parts.size() != 2) return false;
  width = parts[0].toInt(&a);
  height = parts[1].toInt(&b);
  return a && b && width >= 16 && height >= 16 && width <= 8192 && height <= 8192;
}

int Fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "zarnx-viewer: %s\n", message.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setApplicationDescription("Walks through an OpenArena level, the ZarnMathLIB library doing the engine's work.");
  const QCommandLineOption help = parser.addHelpOption();
  parser.addPositionalArgument("map", "The level (a name such as oa_dm1, or a .bsp file); with --check-maps, any number.");
  const Options o;
  parser.addOptions({o.player, o.md2, o.pak, o.pictures, o.count, o.size, o.timeFrames, o.checkMaps, o.listMaps,
                     o.listPlayers});
  if (!parser.parse(arguments)) return Fail(parser.errorText().toStdString() + " (--help lists the options)", 2);
  if (parser.isSet(help) || parser.isSet("help-all")) {
    // Read without an application object, the text names the program by a placeholder.
    const QString text = parser.helpText().replace("<executable_name>", "zarnx-viewer");
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
  }

  viewer::RunOptions run;
  if (!ParseSize(parser.value(o.size), run.width, run.height)) return Fail("--size takes WIDTHxHEIGHT", 2);
  run.pictures = std::clamp(parser.value(o.count).toInt(), 1, 100);
  run.scene.player = parser.value(o.player).toStdString();
  run.scene.md2 = parser.value(o.md2).toStdString();
  // The default MD2 model comes with assimp-testmodels; without it the level has one model less.
  if (!parser.isSet(o.md2) && !std::filesystem::exists(run.scene.md2)) run.scene.md2.clear();
  const QStringList positional = parser.positionalArguments();
  if (!positional.isEmpty()) run.scene.map = positional[0].toStdString();

  viewer::BoundLibrary library;
  if (!library.ok()) return Fail(library.error());
  const viewer::ZarnApi& api = library.api();
  api.InitMathLIB();
  struct Closing {
    const viewer::ZarnApi& api;
    ~Closing() { api.FreeMathLIB(); }
  } closing{api};

  std::vector<std::string> folders;
  for (const QString& f : parser.values(o.pak)) folders.push_back(f.toStdString());
  viewer::Game game;
  std::string error;
  if (!game.Open(folders, &error)) return Fail(error);
  const std::vector<std::string> maps = viewer::MapNames(game.files());

  // The lists need the archives only: no GUI, no display.
  if (parser.isSet(o.listMaps) || parser.isSet(o.listPlayers)) {
    for (const std::string& name : parser.isSet(o.listMaps) ? maps : viewer::PlayerNames(game.files())) {
      std::printf("%s\n", name.c_str());
    }
    return 0;
  }
  // Models that were asked for and cannot be shown are an error, not a level without them.
  if (!viewer::CheckModels(api, game, run.scene, &error)) return Fail(error);

  const bool headless = parser.isSet(o.pictures) || parser.isSet(o.timeFrames) || parser.isSet(o.checkMaps);
  if (!headless && viewer::PrivateDisplay::Needed() && !std::getenv("QT_QPA_PLATFORM")) {
    return Fail("no display for the window (DISPLAY is not set); --pictures DIR draws without one");
  }
  viewer::PrivateDisplay display;
  if (headless && viewer::PrivateDisplay::Needed() && !display.Start(1920, 1080, &error)) return Fail(error);
  QSurfaceFormat::setDefaultFormat(viewer::ViewerSurfaceFormat());
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName("zarnx-viewer");

  if (parser.isSet(o.pictures)) return viewer::WritePictures(api, game, run, parser.value(o.pictures).toStdString());
  if (parser.isSet(o.timeFrames)) {
    return viewer::TimeFrames(api, game, run, std::clamp(parser.value(o.timeFrames).toInt(), 1, 100000));
  }
  if (parser.isSet(o.checkMaps)) {
    std::vector<std::string> chosen;
    for (const QString& m : positional) chosen.push_back(m.toStdString());
    return viewer::CheckMaps(api, game, run, chosen.empty() ? maps : chosen);
  }
  viewer::ViewerWindow window(api, game, run.scene, maps);
  window.resize(run.width, run.height);
  window.show();
  return app.exec();
}
