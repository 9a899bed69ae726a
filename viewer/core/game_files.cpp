/*
 * Lists the levels and players held in the archives and writes them into a folder on disk for the
 * library. Every name must pass IsPlainName before it becomes part of a path.
 */
#include "game_files.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "pak_files.h"

namespace viewer {

bool IsPlainName(const std::string& name) {
  // 1 to 64 characters of lower-case letters, digits, '-' and '_'; with no '/' or '.', a name
  // cannot name another folder.
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::vector<std::string> MapNames(const PakFiles& files) {
  std::vector<std::string> out;
  for (const std::string& path : files.List("maps/", ".bsp")) {
    // Drops "maps/" (5 characters) and ".bsp" (4): "maps/oa_dm1.bsp" gives "oa_dm1"; a nested path
    // keeps its '/' and is rejected.
    const std::string name = path.substr(5, path.size() - 9);
    if (IsPlainName(name)) out.push_back(name);
  }
  return out;
}

std::vector<std::string> PlayerNames(const PakFiles& files) {
  // The set removes a player found in several archives and sorts the names.
  std::set<std::string> out;
  for (const std::string& path : files.List("models/players/", "/lower.md3")) {
    // Drops "models/players/" (15) and "/lower.md3" (10): "models/players/sarge/lower.md3" gives
    // "sarge".
    const std::string name = path.substr(15, path.size() - 25);
    if (IsPlainName(name)) out.insert(name);
  }
  return {out.begin(), out.end()};
}

std::string ExtractMap(const PakFiles& files, const std::string& name, const std::string& folder) {
  if (name.find('/') != std::string::npos || (name.size() > 4 && name.substr(name.size() - 4) == ".bsp")) return name;
  const std::string key = PakName(name);
  if (!IsPlainName(key)) return {};
  const std::string path = folder + "/maps/" + key + ".bsp";
  return files.Extract("maps/" + key + ".bsp", path) ? path : std::string();
}

std::string ExtractPlayer(const PakFiles& files, const std::string& name, const std::string& folder) {
  const std::string key = PakName(name);
  if (!IsPlainName(key)) return {};
  const std::string prefix = "models/players/" + key + "/";
  const std::string dir = folder + "/players/" + key;
  bool any = false;
  for (const char* ext : {".md3", ".skin", ".cfg"}) {
    for (const std::string& entry : files.List(prefix, ext)) {
      const std::string leaf = entry.substr(prefix.size());
      // Only the player's own folder, never a sub-folder.
      if (leaf.find('/') != std::string::npos || leaf.find("..") != std::string::npos) continue;
      // Extract is called before the ||, so each file is still written once any has succeeded.
      any = files.Extract(entry, dir + "/" + leaf) || any;
    }
  }
  // The folder counts only when lower.md3 arrived, the same file PlayerNames looks for.
  return any && std::filesystem::exists(dir + "/lower.md3") ? dir : std::string();
}

}  // namespace viewer
