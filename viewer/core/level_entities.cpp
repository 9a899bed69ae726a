#include "level_entities.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace viewer {
namespace {

// Reads the next quoted string; false at the end of the text or on a brace.
bool NextQuoted(const std::string& text, size_t& at, std::string& out) {
  while (at < text.size() && text[at] != '"' && text[at] != '{' && text[at] != '}') ++at;
  if (at >= text.size() || text[at] != '"') return false;
  const size_t close = text.find('"', at + 1);
  if (close == std::string::npos) {
    at = text.size();
    return false;
  }
  out = text.substr(at + 1, close - at - 1);
  at = close + 1;
  return true;
}

}  // namespace

std::vector<LevelEntity> ParseLevelEntities(const std::string& text) {
  std::vector<LevelEntity> out;
  size_t at = 0;
  while ((at = text.find('{', at)) != std::string::npos) {
    ++at;
    std::map<std::string, std::string> keys;
    std::string key, value;
    while (NextQuoted(text, at, key)) {
      if (!NextQuoted(text, at, value)) break;
      keys[key] = value;
    }
    if (at >= text.size() || text[at] != '}') continue;  // unclosed or broken block
    const auto origin = keys.find("origin");
    if (origin == keys.end()) continue;
    std::istringstream numbers(origin->second);
    float x = 0, y = 0, z = 0;
    if (!(numbers >> x >> y >> z)) continue;
    LevelEntity e;
    e.classname = keys["classname"];
    e.origin = {x, z, -y};
    if (const auto angle = keys.find("angle"); angle != keys.end()) {
      // In the converted frame a file yaw a (from +x toward +y) turns from +x toward -z.
      e.yaw = static_cast<float>(std::atof(angle->second.c_str()) * M_PI / 180.0);
    }
    out.push_back(std::move(e));
  }
  return out;
}

bool IsPlayerStart(const LevelEntity& e) {
  return e.classname == "info_player_deathmatch" || e.classname == "info_player_start" ||
         e.classname == "team_CTF_redspawn" || e.classname == "team_CTF_bluespawn";
}

bool IsItem(const LevelEntity& e) {
  return e.classname.rfind("weapon_", 0) == 0 || e.classname.rfind("item_", 0) == 0 ||
         e.classname.rfind("ammo_", 0) == 0 || e.classname.rfind("holdable_", 0) == 0;
}

}  // namespace viewer
