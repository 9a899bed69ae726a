#include "atlas_command_line.h"

#include "atlas_files.h"
#include "atlas_request.h"
#include "char_set.h"
#include "output_file.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>

namespace runefold::atlas {
namespace {

const char* const kDescription =
    "Runefold atlas: renders any Unicode characters of a font at a pixel size, packs them\n"
    "tightly onto one or more pages and saves the pages as PNG (white, glyphs in alpha) with a\n"
    "descriptor in the BMFont text format (.fnt) or as JSON (.json), including the font's\n"
    "kerning pairs. Pages are written beside every descriptor file, named after the first:\n"
    "NAME_0.png, NAME_1.png, ... --output - writes the descriptor (only) to standard output, as\n"
    "do pipes and devices; its pages then go to --pages PATH (PATH_0.png, ...) or beside a\n"
    "descriptor file. All files are written or none.\n"
    "Characters: --ranges takes numbers (65, 0x41, U+0041), ranges (32-126) and the names\n"
    "ascii, latin1, latin-ext-a, greek, cyrillic, punctuation; --chars and --chars-file add\n"
    "literal characters (UTF-8). Without any of them the atlas holds printable ASCII.\n"
    "Characters the font lacks are listed on standard error (unassigned code points of a\n"
    "block are no characters and are not listed); --missing error makes them fail the run.\n"
    "Fonts: the installed family of exactly that name, else the sans-serif one of the families\n"
    "that begin with it (dejavu: DejaVu Sans), else the system's stand-in (Liberation Sans for\n"
    "Arial), said on standard error - the same choice as the sheet mode's.\n"
    "Distance field (--sdf): each page value is 0.5 + distance / range (times 255, clamped),\n"
    "the distance in pixels from the pixel's centre to the outline, positive inside the\n"
    "glyph; 127.5 is the outline.\n"
    "Exit codes: 0 done, 1 the font could not be used or the files not written, 2 bad\n"
    "arguments, 3 characters missing with --missing error (nothing written).\n"
    "Example:\n"
    "  Runefold atlas --font \"DejaVu Sans\" --size 32 --ranges ascii,latin1,cyrillic \\\n"
    "                 --padding 1 --spacing 1 --output dejavu.fnt --output dejavu.json";

}  // namespace

QString AtlasSummary(const FontAtlas& atlas) {
  const AtlasPage* page = atlas.pages.empty() ? nullptr : &atlas.pages.front();
  QString text = QStringLiteral("%1 characters on %2 page%3 of %4 x %5, packing efficiency %6 %, %7 kerning pairs")
                     .arg(atlas.chars.size())
                     .arg(atlas.pages.size())
                     .arg(atlas.pages.size() == 1 ? "" : "s")
                     .arg(page ? page->width : 0)
                     .arg(page ? page->height : 0)
                     .arg(atlas.efficiency * 100.0, 0, 'f', 1)
                     .arg(atlas.kernings.size());
  if (atlas.kerningSource == KerningSource::Gpos) text += QStringLiteral(" (GPOS)");
  if (atlas.kerningSource == KerningSource::KernTable) text += QStringLiteral(" (kern table)");
  if (!atlas.kerningComplete) text += QStringLiteral(", incomplete: the font's kerning tables ask for too much work");
  return text;
}

int RunAtlasCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromLatin1(kDescription));
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({"h", "help"}, "Show this help.");
  const QCommandLineOption font("font", "Installed font family (default: the system's sans-serif).", "face");
  const QCommandLineOption fontFile("font-file", "Font file to use instead of an installed family.", "file");
  const QCommandLineOption bold("bold", "The family's bold face.");
  const QCommandLineOption italic("italic", "The family's italic face.");
  const QCommandLineOption size("size", "Em size in pixels, 4..1024 (default 32).", "pixels", "32");
  const QCommandLineOption ranges("ranges", "Unicode ranges and block names, comma-separated.", "list");
  const QCommandLineOption chars("chars", "Characters to include.", "text");
  const QCommandLineOption charsFile("chars-file", "UTF-8 text file whose characters to include.", "file");
  const QCommandLineOption padding("padding", "Empty pixels around each glyph: N or up,right,down,left (default 0).", "pixels", "0");
  const QCommandLineOption spacing("spacing", "Empty pixels between glyphs: N or horizontal,vertical (default 1).", "pixels", "1");
  const QCommandLineOption page("page", "Page size: N or WIDTHxHEIGHT, up to 8192 (default 1024).", "size", "1024");
  const QCommandLineOption pot("pot", "Power-of-two pages, the smallest that holds everything when one page does.");
  const QCommandLineOption antialias("antialias", "none (hard edges) or grey (exact coverage, default).", "mode", "grey");
  const QCommandLineOption supersample("supersample", "Supersampled antialiasing: 2..8 samples per pixel side.", "n");
  const QCommandLineOption hinting("hinting", "none (default) or light (vertical only).", "mode", "none");
  const QCommandLineOption sdf("sdf", "Signed distance field pages instead of coverage.");
  const QCommandLineOption sdfRange("sdf-range", "Distance field range in pixels, 1..64 (default 8).", "pixels", "8");
  const QCommandLineOption noKerning("no-kerning", "Leave the kerning pairs out.");
  const QCommandLineOption output("output", "Descriptor to write (.fnt text or .json), - for standard output; may be repeated.", "file");
  const QCommandLineOption format("format", "Format of a descriptor whose name ends in neither .fnt nor .json (as -): text (default) or json.", "format", "text");
  const QCommandLineOption pages("pages", "Also write the pages as PATH_0.png, ... and name them so (needed when the only descriptor goes to - or a pipe).", "path");
  const QCommandLineOption missing("missing", "Characters the font lacks: warn (default: listed on standard error) or error (exit 3, nothing written).", "mode", "warn");
  parser.addOptions({help, font, fontFile, bold, italic, size, ranges, chars, charsFile, padding, spacing, page, pot,
                     antialias, supersample, hinting, sdf, sdfRange, noKerning, output, format, pages, missing});
  auto bad = [&](const QString& what) {
    err << "Invalid value for --" << what << ".\nTry Runefold atlas --help.\n";
    return 2;
  };
  if (!parser.parse(arguments)) {
    err << parser.errorText() << "\nTry Runefold atlas --help.\n";
    return 2;
  }
  if (parser.isSet(help)) {
    out << parser.helpText();
    return 0;
  }
  if (parser.positionalArguments().size() != 1) {
    err << "Unexpected argument: " << parser.positionalArguments().value(1) << "\nTry Runefold atlas --help.\n";
    return 2;
  }

  AtlasSettings settings;
  bool ok = false;
  settings.pixelSize = parser.value(size).toInt(&ok);
  if (!ok || settings.pixelSize < kMinPixelSize || settings.pixelSize > kMaxPixelSize) return bad("size");
  if (!ParseIntList(parser.value(padding), 4, 256, settings.padding.data())) return bad("padding");
  int gaps[2] = {};
  if (!ParseIntList(parser.value(spacing), 2, 256, gaps)) return bad("spacing");
  settings.spacingX = gaps[0];
  settings.spacingY = gaps[1];
  int pageSize[2] = {};
  if (!ParseIntList(parser.value(page).toLower().replace(u'x', u','), 2, kMaxPageSide, pageSize) || pageSize[0] < 1 ||
      pageSize[1] < 1)
    return bad("page");
  settings.pageWidth = pageSize[0];
  settings.pageHeight = pageSize[1];
  settings.powerOfTwo = parser.isSet(pot);
  const QString aa = parser.value(antialias).toLower();
  if (aa == QStringLiteral("none")) settings.antialias = Antialias::None;
  else if (aa != QStringLiteral("grey") && aa != QStringLiteral("gray")) return bad("antialias");
  if (parser.isSet(supersample)) {
    settings.supersample = parser.value(supersample).toInt(&ok);
    if (!ok || settings.supersample < 1 || settings.supersample > 8) return bad("supersample");
  }
  const QString hint = parser.value(hinting).toLower();
  if (hint != QStringLiteral("none") && hint != QStringLiteral("light")) return bad("hinting");
  settings.lightHinting = hint == QStringLiteral("light");
  settings.distanceField = parser.isSet(sdf);
  settings.distanceRange = parser.value(sdfRange).toDouble(&ok);
  if (!ok || settings.distanceRange < 1.0 || settings.distanceRange > 64.0) return bad("sdf-range");
  settings.kerning = !parser.isSet(noKerning);
  AtlasOutputs outputs;
  outputs.descriptors = parser.values(output);
  if (outputs.descriptors.isEmpty()) {
    err << "Nothing to do: give --output.\nTry Runefold atlas --help.\n";
    return 2;
  }
  const QString formatName = parser.value(format).toLower();
  if (formatName != QStringLiteral("text") && formatName != QStringLiteral("json")) return bad("format");
  outputs.json = formatName == QStringLiteral("json");
  outputs.pages = parser.value(pages);
  const QString missingMode = parser.value(missing).toLower();
  if (missingMode != QStringLiteral("warn") && missingMode != QStringLiteral("error")) return bad("missing");
  // A pipe named as an output may get its reader only after this program has started.
  const WaitForPipeReaders waitForReaders;
  if (const QString problem = CheckAtlasOutputs(outputs); !problem.isEmpty()) {
    err << problem << ".\nTry Runefold atlas --help.\n";
    return 2;
  }

  QString text = parser.value(chars);
  if (parser.isSet(charsFile)) {
    QFile file(parser.value(charsFile));
    if (!file.open(QIODevice::ReadOnly)) {
      err << "Cannot read " << parser.value(charsFile) << ".\n";
      return 1;
    }
    const QByteArray bytes = file.readAll();
    if (const long long at = FirstInvalidUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        at >= 0) {
      err << "Invalid UTF-8 in --chars-file " << parser.value(charsFile) << " at byte offset " << at << ".\n";
      return 2;
    }
    text += QString::fromUtf8(bytes);
  }
  QString message;
  const QString rangeList = !parser.isSet(ranges) && text.isEmpty() ? QStringLiteral("ascii") : parser.value(ranges);
  if (!GatherCharacters(rangeList, text, settings.chars, message)) {
    err << "Invalid value for --ranges: " << message << ".\n";
    return 2;
  }

  if (parser.isSet(fontFile)) {
    settings.fontPath = parser.value(fontFile).toStdString();
  } else {
    const QString family = parser.isSet(font) ? parser.value(font) : QString::fromStdString(DefaultSansFamily());
    QString note;
    const std::optional<FontFile> file = ResolveFamily(family, parser.isSet(bold), parser.isSet(italic), message, &note);
    if (!note.isEmpty()) err << note << '\n';
    if (!file) {
      err << message << '\n';
      return 1;
    }
    settings.fontPath = file->path;
    settings.faceIndex = file->index;
  }

  const FontAtlas atlas = BuildFontAtlas(settings);
  if (!atlas.ok) {
    err << "Cannot build the atlas: " << QString::fromStdString(atlas.error) << ".\n";
    return 1;
  }
  // Standard output carries only the data when a descriptor goes there.
  QTextStream& notes = outputs.descriptors.contains(QStringLiteral("-")) ? err : out;
  notes << QString::fromStdString(atlas.family) << ' ' << QString::fromStdString(atlas.style) << ", "
        << settings.pixelSize << " px: " << AtlasSummary(atlas) << '\n';
  notes.flush();
  const std::vector<char32_t> lacking = AssignedOnly(atlas.missing);
  if (!lacking.empty()) {
    err << lacking.size() << (lacking.size() == 1 ? " character is" : " characters are") << " not in the font:";
    for (std::size_t k = 0; k < lacking.size() && k < 20; ++k)
      err << ' ' << QString::fromStdString(CodePointName(lacking[k]));
    err << (lacking.size() > 20 ? " ...\n" : "\n");
    if (missingMode == QStringLiteral("error")) {
      err << "Nothing was written (--missing error).\n";
      return 3;
    }
  }
  if (const auto error = SaveAtlas(atlas, settings, outputs)) {
    err << "Error #" << error->number << "\n\n" << error->description << '\n';
    return 1;
  }
  return 0;
}

}  // namespace runefold::atlas
