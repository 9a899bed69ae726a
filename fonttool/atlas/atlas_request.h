#pragma once
// What the window and the command line share when they ask for an atlas: finding the font
// file of a family name (chosen as the sheet's command line chooses, PickFamily in
// font_families.h) and gathering the characters.
#include "font_atlas.h"
#include "font_locator.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace runefold {
class clsINIFile;
}

namespace runefold::atlas {

// The file of `wanted` in the given style; nothing, and a message, when no font can be found.
// When another family stands in for a name that is not installed, `note` says which.
std::optional<FontFile> ResolveFamily(const QString& wanted, bool bold, bool italic, QString& error,
                                      QString* note = nullptr);

// The characters of `missing` that Unicode assigns (a block's unassigned code points are no
// character a font could lack).
std::vector<char32_t> AssignedOnly(const std::vector<char32_t>& missing);

// The code points of a range list plus the characters of `text`; false and a message on a bad
// range list.
bool GatherCharacters(const QString& ranges, const QString& text, std::vector<char32_t>& out, QString& error);

// An atlas as the window, the settings file and the command line ask for it; the initial values
// are the defaults of all three. Each field is an option of atlas_options.h, which gives its
// limits.
struct AtlasRequest {
  QString family;    // empty: the system's sans-serif family
  QString fontFile;  // a font file instead of a family (the command line's)
  bool bold = false;
  bool italic = false;
  int size = 32;
  QString ranges = QStringLiteral("ascii");
  QString characters;
  std::array<int, 4> padding{};        // up, right, down, left
  std::array<int, 2> spacing{1, 1};    // horizontal, vertical
  int pageWidth = 1024;
  int pageHeight = 1024;
  bool powerOfTwo = false;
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
  QString note;   // says which family stands in for one that is not installed
};

// The one road from a request to an atlas: values beyond the options' limits are taken to the
// nearest limit, the characters gathered, the font found, the atlas built.
AtlasBuild BuildRequestedAtlas(const AtlasRequest& request);

inline const QString kAtlasSection = QStringLiteral("Atlas");
// Values beyond their limits read as the nearest limit; values that cannot be read as the
// default. Keys that earlier versions wrote in another form are read when the current key is
// absent, and removed when the request is written.
AtlasRequest ReadAtlasRequest(clsINIFile& ini);
void WriteAtlasRequest(clsINIFile& ini, const AtlasRequest& request);

}  // namespace runefold::atlas
