/*
 * Looks up installed font files through fontconfig. A query pattern of family, weight, slant and
 * scalability goes through the configuration's substitutions and defaults, and the best match
 * counts only when one of its family names equals the asked family, ignoring case. Both functions
 * call FcInit first and destroy every pattern they create or get back. Strings read from a match
 * belong to it, so they are copied into std::string before the match is destroyed.
 */
#include "font_locator.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>

namespace runefold::atlas {
namespace {

// Compares with std::tolower byte by byte; bytes pass through unsigned char so values above 127
// are valid input. The size check comes first, so std::equal never reads past `other`.
bool SameName(const std::string& a, const char* b) {
  const std::string other(b);
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Runs a match for `pattern` (consumed) and returns the matched font, or nullptr.
FcPattern* Match(FcPattern* pattern) {
  // Configuration rules are applied before FcDefaultSubstitute fills the unset properties, the
  // order fontconfig expects before FcFontMatch.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  // The pattern is destroyed whether or not a match came back, so callers never free it.
  FcPatternDestroy(pattern);
  return match;
}

}  // namespace

std::optional<FontFile> FindFontFile(const std::string& family, bool bold, bool italic) {
  if (family.empty() || !FcInit()) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPattern* match = Match(pattern);
  if (!match) return std::nullopt;

  // fontconfig always answers with some font; only a face of the asked family will do.
  std::optional<FontFile> found;
  FcChar8* name = nullptr;
  // A match can carry several family names; each index k is tried until FcPatternGetString stops
  // answering FcResultMatch.
  for (int k = 0; FcPatternGetString(match, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
    if (SameName(family, reinterpret_cast<const char*>(name))) {
      found.emplace();
      found->family = reinterpret_cast<const char*>(name);
      break;
    }
  }
  FcChar8* file = nullptr;
  if (found && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    found->path = reinterpret_cast<const char*>(file);
    int index = 0;
    // Index stays 0 when the match gives none.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found->index = index;
    FcChar8* style = nullptr;
    if (FcPatternGetString(match, FC_STYLE, 0, &style) == FcResultMatch) found->style = reinterpret_cast<const char*>(style);
  } else {
    // A family match without a file path is dropped as well.
    found.reset();
  }
  FcPatternDestroy(match);
  return found;
}

std::string DefaultSansFamily() {
  if (!FcInit()) return {};
  FcPattern* match = Match(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
  if (!match) return {};
  std::string family;
  FcChar8* name = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) family = reinterpret_cast<const char*>(name);
  FcPatternDestroy(match);
  return family;
}

}  // namespace runefold::atlas
