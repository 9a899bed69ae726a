/*
 * Turns an AtlasRequest into a built atlas and moves requests in and out of the settings file,
 * both driven by the option table of atlas_options.h. BuildRequestedAtlas clamps each value to its
 * option's limits, gathers the characters, resolves the font and only then calls BuildFontAtlas,
 * stopping with a message at the first step that fails. ReadAtlasRequest and WriteAtlasRequest
 * walk the same table in its order and skip options without a settings key. kEarlierForms lets a
 * file written with older keys still be read.
 */
#include "atlas_request.h"

#include "atlas_options.h"
#include "char_set.h"
#include "font_families.h"
#include "ini_file.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace runefold::atlas {

std::optional<FontFile> ResolveFamily(const QString& wanted, bool bold, bool italic, QString& error,
                                      QString* note) {
  const QStringList families = InstalledFontFamilies();
  const FamilyChoice choice = PickFamily(families, wanted);
  if (choice.index < 0) {
    error = QStringLiteral("No font is installed.");
    return std::nullopt;
  }
  const int found = choice.index;
  // Qt marks a family that several foundries provide as "Family [Foundry]".
  QString family = families[found];
  // bracket > 0 leaves a name that would begin with " [" whole; e.g. "Sans [Foundry]" becomes
  // "Sans".
  if (const qsizetype bracket = family.indexOf(QStringLiteral(" [")); bracket > 0) family.truncate(bracket);
  std::optional<FontFile> file = FindFontFile(family.toStdString(), bold, italic);
  if (!file) error = QStringLiteral("No font file found for \"%1\".").arg(family);
  if (file && choice.substituted && note)
    *note = QStringLiteral("Font \"%1\" is not installed; using %2.").arg(wanted, family);
  return file;
}

// Keeps input order and repeats and drops only code points Qt reports as unassigned.
std::vector<char32_t> AssignedOnly(const std::vector<char32_t>& missing) {
  std::vector<char32_t> assigned;
  for (char32_t code : missing)
    if (QChar::category(code) != QChar::Other_NotAssigned) assigned.push_back(code);
  return assigned;
}

// The range list goes first, so a bad one returns before any text is added. Normalize then sorts
// and dedupes the whole of `out`, including whatever it held before, and the invalid UTF-8 count
// from AddCharacters is not passed on.
bool GatherCharacters(const QString& ranges, const QString& text, std::vector<char32_t>& out, QString& error) {
  std::string message;
  if (!AddRanges(ranges.toStdString(), out, &message)) {
    error = QString::fromStdString(message);
    return false;
  }
  AddCharacters(text.toStdString(), out);
  Normalize(out);
  return true;
}

AtlasBuild BuildRequestedAtlas(const AtlasRequest& request) {
  AtlasBuild build;
  AtlasSettings& s = build.settings;
  // Clamps to the named option's min and max, converted to the value's own type, so one helper
  // serves the int fields and the double distance range.
  auto limit = [](const char* name, auto value) {
    const AtlasOption& o = FindAtlasOption(name);
    return std::clamp(value, static_cast<decltype(value)>(o.min), static_cast<decltype(value)>(o.max));
  };
  s.pixelSize = limit("size", request.size);
  for (std::size_t k = 0; k < 4; ++k) s.padding[k] = limit("padding", request.padding[k]);
  s.spacingX = limit("spacing", request.spacing[0]);
  s.spacingY = limit("spacing", request.spacing[1]);
  s.pageWidth = limit("page", request.pageWidth);
  s.pageHeight = limit("page", request.pageHeight);
  s.powerOfTwo = request.powerOfTwo;
  // 0 gives hard edges at one sample, 1 grey coverage at one sample, and higher values grey
  // coverage supersampled by that factor; e.g. 4 gives Grey with supersample 4.
  const int edges = limit("antialias", request.antialias);
  s.antialias = edges == 0 ? Antialias::None : Antialias::Grey;
  s.supersample = std::max(edges, 1);
  s.lightHinting = request.lightHinting;
  s.distanceField = request.distanceField;
  s.distanceRange = limit("sdf-range", request.distanceRange);
  s.kerning = request.kerning;
  // Characters are gathered before the font is looked up, so a bad range list fails without a font
  // search.
  if (!GatherCharacters(request.ranges, request.characters, s.chars, build.error)) {
    build.error = QStringLiteral("Invalid character ranges: ") + build.error;
    return build;
  }
  // An explicit font file wins over the family and leaves faceIndex as AtlasSettings initialises
  // it.
  if (!request.fontFile.isEmpty()) {
    s.fontPath = request.fontFile.toStdString();
  } else {
    const QString family = request.family.isEmpty() ? QString::fromStdString(DefaultSansFamily()) : request.family;
    const std::optional<FontFile> file = ResolveFamily(family, request.bold, request.italic, build.error, &build.note);
    if (!file) return build;
    s.fontPath = file->path;
    s.faceIndex = file->index;
  }
  build.atlas = BuildFontAtlas(s);
  if (!build.atlas.ok) build.error = QString::fromStdString(build.atlas.error);
  return build;
}

namespace {

// Keys that earlier versions kept in another form. A file without the current key is read from
// them, so that a user's choices survive the change; writing the current key removes them.
struct EarlierForm {
  const char* key;  // the current key
  // The keys the current key replaced; read is handed them and writes its result straight into the
  // request.
  std::array<const char*, 2> oldKeys;
  void (*read)(clsINIFile& ini, const std::array<const char*, 2>& oldKeys, AtlasRequest& r);
};

const EarlierForm kEarlierForms[] = {
    // The page size was two keys, width and height, read by their leading number as that
    // version read them.
    {"Page", {"PageWidth", "PageHeight"}, [](clsINIFile& ini, const std::array<const char*, 2>& oldKeys, AtlasRequest& r) {
       const AtlasOption& page = FindAtlasOption("page");
       // Each side falls back to the request's current value when its key is absent and is clamped
       // to the page option's limits.
       auto side = [&](const char* key, int fallback) {
         return std::clamp<int>(ini.GetLong(QString::fromLatin1(key), kAtlasSection, fallback),
                                static_cast<int>(page.min), static_cast<int>(page.max));
       };
       r.pageWidth = side(oldKeys[0], r.pageWidth);
       r.pageHeight = side(oldKeys[1], r.pageHeight);
     }},
};

// Linear search by key text; nullptr for keys that never had another form.
const EarlierForm* EarlierFormOf(const char* key) {
  for (const EarlierForm& form : kEarlierForms)
    if (std::strcmp(form.key, key) == 0) return &form;
  return nullptr;
}

}  // namespace

// Starts from the defaults and reads each keyed option in table order, so a key missing from the
// file leaves its default.
AtlasRequest ReadAtlasRequest(clsINIFile& ini) {
  AtlasRequest r;
  for (const AtlasOption& option : AtlasOptions()) {
    if (!option.key) continue;
    const QString key = QString::fromLatin1(option.key);
    if (option.flag) {
      r.*option.flag = ini.GetBoolean(key, kAtlasSection, r.*option.flag);
      continue;
    }
    // The earlier form is used when the current key is missing or blank, e.g. a file with
    // PageWidth and PageHeight but no Page.
    if (const EarlierForm* earlier = EarlierFormOf(option.key);
        earlier && ini.GetString(key, kAtlasSection, QString()).trimmed().isEmpty()) {
      earlier->read(ini, earlier->oldKeys, r);
      continue;
    }
    // Parses into a copy that is kept only when parse succeeds, so whatever parse wrote before
    // failing is dropped. The fallback text is the formatted current value, so an absent key
    // parses back to the default, and clamp takes out-of-range numbers to the nearest limit.
    AtlasRequest read = r;
    if (option.parse(option, ini.GetString(key, kAtlasSection, option.format(r)), true, read)) r = read;
  }
  return r;
}

// Writes every keyed option, flags as booleans and the rest through format, then removes the old
// keys, so the next read takes the current key.
void WriteAtlasRequest(clsINIFile& ini, const AtlasRequest& r) {
  for (const AtlasOption& option : AtlasOptions()) {
    if (!option.key) continue;
    const QString key = QString::fromLatin1(option.key);
    if (option.flag) ini.SetValue(key, kAtlasSection, r.*option.flag);
    else ini.SetValue(key, kAtlasSection, option.format(r));
  }
  for (const EarlierForm& form : kEarlierForms)
    for (const char* old : form.oldKeys) ini.DeleteKey(QString::fromLatin1(old), kAtlasSection);
}

}  // namespace runefold::atlas
