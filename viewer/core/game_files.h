// The installed game's levels and players, taken out of the archives into a folder of the
// viewer's own, because the library loads levels and players from files.
#pragma once

#include <string>
#include <vector>

namespace viewer {

class PakFiles;

// The levels the archives hold ("oa_dm1", ...), sorted.
std::vector<std::string> MapNames(const PakFiles& files);
// The player models the archives hold ("sarge", ...), sorted: folders with a lower.md3.
std::vector<std::string> PlayerNames(const PakFiles& files);

// Writes maps/<name>.bsp to folder and returns its path, or "" when there is no such level.
// A name with a '/' or '.bsp' ending is taken as a level file on disk and returned as it is.
std::string ExtractMap(const PakFiles& files, const std::string& name, const std::string& folder);

// Writes the player's model, skin and animation files to folder/<name> and returns that
// folder, or "" when the archives hold no such player. Names are lower case letters, digits,
// '-' and '_' only, so a name can never reach outside folder.
std::string ExtractPlayer(const PakFiles& files, const std::string& name, const std::string& folder);

bool IsPlainName(const std::string& name);

}  // namespace viewer
