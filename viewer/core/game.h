// The installed game as the viewer uses it: its archives, its shader scripts, and a private
// folder (removed when the viewer ends) for the level and player files the library reads.
#pragma once

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "pak_files.h"
#include "shader_scripts.h"

namespace viewer {

class Game {
 public:
  // Opens the archives of folders (PakFiles::DefaultFolders() when empty) and reads every
  // shader script. false when no archive could be opened or the private folder not made.
  bool Open(const std::vector<std::string>& folders, std::string* error);

  const PakFiles& files() const { return files_; }
  const ShaderScripts& shaders() const { return shaders_; }
  std::string workFolder() const { return work_.path().toStdString(); }

 private:
  PakFiles files_;
  ShaderScripts shaders_;
  QTemporaryDir work_;
};

}  // namespace viewer
