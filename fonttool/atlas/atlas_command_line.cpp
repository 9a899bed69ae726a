#include "atlas_command_line.h"

#include "atlas_files.h"
#include "atlas_options.h"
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
  parser.addOption(help);
  // The atlas's own options come from the one table the settings file and the window use too.
  for (const AtlasOption& option : AtlasOptions()) {
    const QString name = QString::fromLatin1(option.name);
    if (option.valueName) parser.addOption({name, AtlasOptionHelp(option), QString::fromLatin1(option.valueName)});
    else parser.addOption({name, AtlasOptionHelp(option)});
    if (name == QStringLiteral("chars"))
      parser.addOption({QStringLiteral("chars-file"), QStringLiteral("UTF-8 text file whose characters to include."),
                        QStringLiteral("file")});
  }
  // Where the files go and what counts as a failure.
  const QCommandLineOption output("output", "Descriptor to write (.fnt text or .json), - for standard output; may be repeated.", "file");
  const QCommandLineOption format("format", "Format of a descriptor whose name ends in neither .fnt nor .json (as -): text (default) or json.", "format", "text");
  const QCommandLineOption pages("pages", "Also write the pages as PATH_0.png, ... and name them so (needed when the only descriptor goes to - or a pipe).", "path");
  const QCommandLineOption missing("missing", "Characters the font lacks: warn (default: listed on standard error) or error (exit 3, nothing written).", "mode", "warn");
  parser.addOptions({output, format, pages, missing});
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

  AtlasRequest request;
  for (const AtlasOption& option : AtlasOptions()) {
    const QString name = QString::fromLatin1(option.name);
    if (parser.isSet(name) && !ApplyAtlasOption(option, parser.value(name), false, request)) return bad(name);
  }
  const bool ownCharacters = parser.isSet(QStringLiteral("chars")) || parser.isSet(QStringLiteral("chars-file"));
  if (!parser.isSet(QStringLiteral("ranges")) && ownCharacters) request.ranges.clear();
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

  if (parser.isSet(QStringLiteral("chars-file"))) {
    const QString path = parser.value(QStringLiteral("chars-file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      err << "Cannot read " << path << ".\n";
      return 1;
    }
    const QByteArray bytes = file.readAll();
    if (const long long at = FirstInvalidUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        at >= 0) {
      err << "Invalid UTF-8 in --chars-file " << path << " at byte offset " << at << ".\n";
      return 2;
    }
    request.characters += QString::fromUtf8(bytes);
  }

  const AtlasBuild build = BuildRequestedAtlas(request);
  if (!build.note.isEmpty()) err << build.note << '\n';
  if (!build.error.isEmpty()) {
    err << "Cannot build the atlas: " << build.error << (build.error.endsWith(u'.') ? "\n" : ".\n");
    return 1;
  }
  const FontAtlas& atlas = build.atlas;
  const AtlasSettings& settings = build.settings;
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
