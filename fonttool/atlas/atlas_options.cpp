#include "atlas_options.h"

#include "atlas_files.h"
#include "char_set.h"
#include "font_atlas.h"
#include "number_text.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace runefold::atlas {
namespace {

// "N" or "A,B,..." with exactly `count` whole numbers (one fills all), each within the limits.
bool ParseNumbers(const AtlasOption& option, QString text, bool clamp, int count, int* out, QChar separator = u',') {
  const QStringList parts = text.replace(separator, u',').split(u',');
  if (parts.size() != 1 && parts.size() != count) return false;
  for (int k = 0; k < count; ++k) {
    bool ok = false;
    const int v = parts[parts.size() == 1 ? 0 : k].trimmed().toInt(&ok);
    if (!ok) return false;
    if (!clamp && (v < option.min || v > option.max)) return false;
    out[k] = std::clamp(v, static_cast<int>(option.min), static_cast<int>(option.max));
  }
  return true;
}

QString JoinNumbers(const int* values, int count, const char* separator = ",") {
  if (std::all_of(values, values + count, [&](int v) { return v == values[0]; })) return QString::number(values[0]);
  QStringList parts;
  for (int k = 0; k < count; ++k) parts.append(QString::number(values[k]));
  return parts.join(QString::fromLatin1(separator));
}

// Booleans as the settings file writes them (-1, 0) or as words.
bool ParseSwitch(const QString& text, const char* on, const char* off, bool& out) {
  const QString word = text.trimmed().toLower();
  if (word == QLatin1String(on) || word == QStringLiteral("true")) out = true;
  else if (word == QLatin1String(off) || word == QStringLiteral("false")) out = false;
  else if (!word.isEmpty() && (word[0].isDigit() || word[0] == u'-')) out = LeadingNumber(word) != 0.0;
  else return false;
  return true;
}

const AtlasOption kOptions[] = {
    {.name = "font", .key = "Font", .valueName = "face",
     .help = "Installed font family, chosen as in the sheet mode (default: the system's sans-serif)",
     .parse = [](const AtlasOption&, const QString& text, bool, AtlasRequest& r) {
       r.family = text;
       return true;
     },
     .format = [](const AtlasRequest& r) { return r.family; }},
    {.name = "font-file", .key = nullptr, .valueName = "file", .help = "Font file to use instead of an installed family",
     .parse = [](const AtlasOption&, const QString& text, bool, AtlasRequest& r) {
       r.fontFile = text;
       return true;
     }},
    {.name = "bold", .key = "Bold", .valueName = nullptr, .help = "The family's bold face", .flag = &AtlasRequest::bold},
    {.name = "italic", .key = "Italic", .valueName = nullptr, .help = "The family's italic face",
     .flag = &AtlasRequest::italic},
    {.name = "size", .key = "Size", .valueName = "pixels", .help = "Em size in pixels", .min = kMinPixelSize,
     .max = kMaxPixelSize,
     .parse = [](const AtlasOption& o, const QString& text, bool clamp, AtlasRequest& r) {
       return ParseNumbers(o, text, clamp, 1, &r.size);
     },
     .format = [](const AtlasRequest& r) { return QString::number(r.size); }},
    {.name = "ranges", .key = "Ranges", .valueName = "list",
     .help = "Unicode ranges and block names, comma-separated (default ascii, unless --chars or --chars-file is given)",
     .words = true,
     .parse = [](const AtlasOption&, const QString& text, bool clamp, AtlasRequest& r) {
       // The window shows a bad list kept in the settings file and lets it be mended there.
       std::vector<char32_t> codes;
       if (!clamp && !AddRanges(text.toStdString(), codes, nullptr)) return false;
       r.ranges = text;
       return true;
     },
     .format = [](const AtlasRequest& r) { return r.ranges; }},
    {.name = "chars", .key = "Characters", .valueName = "text", .help = "Characters to include",
     .parse = [](const AtlasOption&, const QString& text, bool, AtlasRequest& r) {
       r.characters = text;
       return true;
     },
     .format = [](const AtlasRequest& r) { return r.characters; }},
    {.name = "padding", .key = "Padding", .valueName = "pixels",
     .help = "Empty pixels around each glyph: N or up,right,down,left", .min = 0, .max = 256,
     .parse = [](const AtlasOption& o, const QString& text, bool clamp, AtlasRequest& r) {
       return ParseNumbers(o, text, clamp, 4, r.padding.data());
     },
     .format = [](const AtlasRequest& r) { return JoinNumbers(r.padding.data(), 4); }},
    {.name = "spacing", .key = "Spacing", .valueName = "pixels",
     .help = "Empty pixels between glyphs: N or horizontal,vertical", .min = 0, .max = 256,
     .parse = [](const AtlasOption& o, const QString& text, bool clamp, AtlasRequest& r) {
       return ParseNumbers(o, text, clamp, 2, r.spacing.data());
     },
     .format = [](const AtlasRequest& r) { return JoinNumbers(r.spacing.data(), 2); }},
    {.name = "page", .key = "Page", .valueName = "size", .help = "Page size: N or WIDTHxHEIGHT", .min = 1,
     .max = kMaxPageSide,
     .parse = [](const AtlasOption& o, const QString& text, bool clamp, AtlasRequest& r) {
       int side[2] = {};
       if (!ParseNumbers(o, text.toLower(), clamp, 2, side, u'x')) return false;
       r.pageWidth = side[0];
       r.pageHeight = side[1];
       return true;
     },
     .format = [](const AtlasRequest& r) {
       const int side[2] = {r.pageWidth, r.pageHeight};
       return JoinNumbers(side, 2, "x");
     }},
    {.name = "pot", .key = "PowerOfTwo", .valueName = nullptr,
     .help = "Power-of-two pages, the smallest that holds everything when one page does",
     .flag = &AtlasRequest::powerOfTwo},
    // The settings file keeps the edges as one number: 0 hard, 1 exact grey coverage, 2..8
    // supersampled at that factor.
    {.name = "antialias", .key = "Antialias", .valueName = "mode",
     .help = "Edges: none (hard) or grey (exact coverage, default)", .min = 0, .max = 8, .words = true,
     .parse = [](const AtlasOption& o, const QString& text, bool clamp, AtlasRequest& r) {
       const QString word = text.trimmed().toLower();
       if (word == QStringLiteral("none")) r.antialias = 0;
       else if (word == QStringLiteral("grey") || word == QStringLiteral("gray")) r.antialias = 1;
       else return ParseNumbers(o, word, clamp, 1, &r.antialias);
       return true;
     },
     .format = [](const AtlasRequest& r) { return QString::number(r.antialias); }},
    {.name = "supersample", .key = nullptr, .valueName = "n",
     .help = "Supersampled antialiasing: samples per pixel side, 1 being exact coverage", .min = 1, .max = 8,
     .parse = [](const AtlasOption& o, const QString& text, bool clamp, AtlasRequest& r) {
       int samples = 1;
       if (!ParseNumbers(o, text, clamp, 1, &samples)) return false;
       if (r.antialias != 0) r.antialias = samples;  // hard edges stay hard
       return true;
     }},
    {.name = "hinting", .key = "LightHinting", .valueName = "mode", .help = "none (default) or light (vertical only)",
     .words = true,
     .parse = [](const AtlasOption&, const QString& text, bool, AtlasRequest& r) {
       return ParseSwitch(text, "light", "none", r.lightHinting);
     },
     .format = [](const AtlasRequest& r) { return r.lightHinting ? QStringLiteral("-1") : QStringLiteral("0"); }},
    {.name = "sdf", .key = "DistanceField", .valueName = nullptr, .help = "Signed distance field pages instead of coverage",
     .flag = &AtlasRequest::distanceField},
    {.name = "sdf-range", .key = "DistanceRange", .valueName = "pixels", .help = "Distance field range in pixels",
     .min = 1, .max = 64,
     .parse = [](const AtlasOption& o, const QString& text, bool clamp, AtlasRequest& r) {
       bool ok = false;
       const double v = text.trimmed().toDouble(&ok);
       if (!ok || (!clamp && (v < o.min || v > o.max))) return false;
       r.distanceRange = std::clamp(v, o.min, o.max);
       return true;
     },
     .format = [](const AtlasRequest& r) { return QString::number(r.distanceRange); }},
    {.name = "no-kerning", .key = "Kerning", .valueName = nullptr, .help = "Leave the kerning pairs out",
     .flag = &AtlasRequest::kerning, .flagValue = false},
};

}  // namespace

std::span<const AtlasOption> AtlasOptions() { return kOptions; }

const AtlasOption& FindAtlasOption(const char* name) {
  for (const AtlasOption& option : kOptions)
    if (std::strcmp(option.name, name) == 0) return option;
  throw std::logic_error(std::string("no atlas option --") + name);
}

QString AtlasOptionHelp(const AtlasOption& option) {
  QString help = QString::fromLatin1(option.help);
  if (!option.parse) return help + u'.';
  if (option.words) return help + u'.';
  QStringList notes;
  if (option.min != option.max) notes.append(QStringLiteral("%1..%2").arg(option.min).arg(option.max));
  if (option.format && !option.format(AtlasRequest{}).isEmpty())
    notes.append(QStringLiteral("default ") + option.format(AtlasRequest{}));
  return notes.isEmpty() ? help + u'.' : help + QStringLiteral(" (") + notes.join(QStringLiteral(", ")) + QStringLiteral(").");
}

bool ApplyAtlasOption(const AtlasOption& option, const QString& text, bool clamp, AtlasRequest& request) {
  if (option.flag) {
    request.*option.flag = option.flagValue;
    return true;
  }
  return option.parse(option, text, clamp, request);
}

}  // namespace runefold::atlas
