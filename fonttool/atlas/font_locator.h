#pragma once
// Finds the file of an installed font family through fontconfig, the font configuration that Qt
// and every other program on the desktop use. (A Windows build would look the family up in the
// system's font folder instead; that side is not built here.)
#include <optional>
#include <string>

namespace runefold::atlas {

struct FontFile {
  std::string path;
  int index = 0;  // face within a collection file
  std::string family;
  std::string style;
};

// The best face of `family` (compared without case) for the wanted weight and slant; nothing
// when no installed font has that family name.
std::optional<FontFile> FindFontFile(const std::string& family, bool bold, bool italic);

// The family the system uses for "sans-serif" text.
std::string DefaultSansFamily();

}  // namespace runefold::atlas
