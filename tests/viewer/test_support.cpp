#include "test_support.h"

namespace viewer::testing {

bool DrawnScene::Open(const std::string& map, int width, int height) {
  std::string error;
  if (!target.Create(width, height, &error) || !renderer.Initialise(&error)) {
    ADD_FAILURE() << error;
    return false;
  }
  scene = std::make_unique<Scene>(*Api(), *InstalledGame());
  SceneOptions options;
  options.map = map;
  if (!scene->Open(options, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  target.Bind();
  renderer.Upload(*scene);
  return true;
}

QImage DrawnScene::Draw(const ViewToggles& toggles, float cursorX, float cursorY) {
  target.Bind();
  const float aspect = static_cast<float>(target.width()) / static_cast<float>(target.height());
  scene->Frame(0, aspect, cursorX, cursorY, toggles, frame);
  renderer.Draw(frame, toggles, target.width(), target.height());
  return target.Grab();
}

QImage DrawnScene::FaceIds(bool everyFace) {
  target.Bind();
  renderer.DrawFaceIds(frame, everyFace, target.width(), target.height());
  return target.Grab();
}

int FaceAt(const QImage& ids, int x, int y) {
  const QRgb c = ids.pixel(x, y);
  return static_cast<int>(((qRed(c) << 16) | (qGreen(c) << 8) | qBlue(c))) - 1;
}

}  // namespace viewer::testing
