/*
 * Opens the game in order: archive folders, then the private folder check, then every shader
 * script under scripts/ parsed into one ShaderScripts.
 */
#include "game.h"

namespace viewer {

bool Game::Open(const std::vector<std::string>& folders, std::string* error) {
  const std::vector<std::string> chosen = folders.empty() ? PakFiles::DefaultFolders() : folders;
  if (files_.AddFolders(chosen) == 0) {
    if (error) *error = "no OpenArena archive (.pk3) found in " + (chosen.empty() ? std::string("-") : chosen[0]);
    return false;
  }
  if (!work_.isValid()) {
    if (error) *error = "cannot make a temporary folder";
    return false;
  }
  for (const std::string& script : files_.List("scripts/", ".shader")) {
    // Each script is read with a 4 MiB limit; one Read does not return is skipped.
    if (const auto bytes = files_.Read(script, size_t{4} << 20)) {
      shaders_.Parse(std::string(bytes->begin(), bytes->end()));
    }
  }
  return true;
}

}  // namespace viewer
