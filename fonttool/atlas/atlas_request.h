#pragma once
// What the window and the command line share when they ask for an atlas: finding the font
// file of a family name (matched like the font lists: the first installed family that begins
// with the name, without regard to case) and gathering the characters.
#include "font_atlas.h"
#include "font_locator.h"

#include <QString>
#include <optional>
#include <vector>

namespace runefold {
class clsINIFile;
}

namespace runefold::atlas {

// The file of `wanted` in the given style; nothing, and a message, when no family matches.
std::optional<FontFile> ResolveFamily(const QString& wanted, bool bold, bool italic, QString& error);

// The code points of a range list plus the characters of `text`; false and a message on a bad
// range list.
bool GatherCharacters(const QString& ranges, const QString& text, std::vector<char32_t>& out, QString& error);

// Parses "N" or "A,B,..." with exactly `count` values (one value fills all) in 0..max.
bool ParseIntList(const QString& text, int count, int max, int* out);

// The atlas window's choices, kept in the settings file's section "Atlas".
struct AtlasRequest {
  QString family;  // empty: the system's sans-serif family
  bool bold = false;
  bool italic = false;
  int size = 32;
  QString ranges = QStringLiteral("ascii");
  QString characters;
  int padding = 0;
  int spacing = 1;
  int pageWidth = 1024;
  int pageHeight = 1024;
  bool powerOfTwo = true;
  int antialias = 1;  // 0 hard edges, 1 exact grey coverage, 2..8 supersampled at that factor
  bool lightHinting = false;
  bool distanceField = false;
  double distanceRange = 8.0;
  bool kerning = true;
};

struct AtlasBuild {
  AtlasSettings settings;
  FontAtlas atlas;
  QString error;  // empty when the atlas was built
};

AtlasBuild BuildRequestedAtlas(const AtlasRequest& request);

inline const QString kAtlasSection = QStringLiteral("Atlas");
// Values outside their ranges read as the defaults' nearest valid values.
AtlasRequest ReadAtlasRequest(clsINIFile& ini);
void WriteAtlasRequest(clsINIFile& ini, const AtlasRequest& request);

}  // namespace runefold::atlas
