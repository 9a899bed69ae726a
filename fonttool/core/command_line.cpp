#include "command_line.h"

#include "atlas_command_line.h"
#include "font_families.h"
#include "font_sheet.h"
#include "image_writers.h"
#include "metrics_writers.h"
#include "number_text.h"
#include "output_file.h"
#include "program_info.h"
#include "sheet_descriptor.h"
#include "sheet_png.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <map>
#include <optional>

namespace runefold {
namespace {

const char* const kDescription =
    "Draws the characters of an installed font into a 16 x 16 grid of cells on a square\n"
    "texture sheet and saves it as an image, and/or saves the character widths.\n"
    "Without arguments the program opens its window. Fonts: the installed family of exactly\n"
    "that name, ignoring case; else, of the families that begin with it, the sans-serif one\n"
    "(dejavu: DejaVu Sans), else the one with the fewest words; a name that is not installed\n"
    "gets the family the system's font matching puts in its place (Liberation Sans for Arial),\n"
    "and the program says which. Sizes are points (12, 12.5) or auto; 0 is auto.\n"
    "Colours are #RRGGBB or a decimal value with red in the low byte.\n"
    "An output may be - (standard output), a named pipe or a device: those are written in\n"
    "place; a plain file is replaced only once the new one is complete.\n"
    "Example:\n"
    "  Runefold --font1 \"DejaVu Sans\" --texture 256 --image font.tga --format tga32 \\\n"
    "           --metrics font.dat --metrics-format abc\n"
    "The atlas mode (any Unicode characters packed onto PNG pages, BMFont and JSON\n"
    "descriptors with kerning, signed distance fields): Runefold atlas --help";

template <typename T>
bool Lookup(const std::map<QString, T>& names, const QString& text, T& out) {
  const auto it = names.find(text.toLower());
  if (it == names.end()) return false;
  out = it->second;
  return true;
}

bool ParseSize(const QString& text, FontSetSettings& set) {
  std::string sizeText;
  if (!ParseSizeText(text.toStdString(), set.autoSize, sizeText)) return false;
  if (!set.autoSize) set.sizeText = QString::fromStdString(sizeText);
  return true;
}

// The format of an output: the one --option names, or else the one its file name's extension
// stands for. The message for the user when there is none; empty on success.
template <typename T>
QString PickFormat(const QCommandLineParser& parser, const QCommandLineOption& option,
                   const std::map<QString, T>& names, const std::map<QString, T>& extensions,
                   const QString& file, const char* what, const char* choices, T& out) {
  const QString name = option.names().first();
  const QString give = QStringLiteral(": give --") + name + QStringLiteral(" (") + QString::fromLatin1(choices) +
                       QStringLiteral(").\n");
  if (parser.isSet(option)) {
    if (Lookup(names, parser.value(option), out)) return {};
    return QStringLiteral("Invalid value for --") + name + QStringLiteral(": \"") + parser.value(option) +
           QStringLiteral("\" (") + QString::fromLatin1(choices) + QStringLiteral(").\n");
  }
  if (file == QStringLiteral("-")) return QStringLiteral("Standard output (-) has no file name to tell the format") + give;
  const QString extension = QFileInfo(file).suffix();
  if (extension.isEmpty())
    return QStringLiteral("The ") + QString::fromLatin1(what) + QStringLiteral(" file name \"") + file +
           QStringLiteral("\" has no extension to tell the format") + give;
  if (Lookup(extensions, extension, out)) return {};
  return QStringLiteral("Unknown ") + QString::fromLatin1(what) + QStringLiteral(" file extension \".") + extension +
         QStringLiteral("\"") + give;
}

bool ParseColor(const QString& text, std::uint32_t& out) { return ParseColorText(text.toStdString(), out); }

}  // namespace

bool WantsCommandLine(int argc, char** argv) {
  (void)argv;
  return argc > 1;
}

int RunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  if (arguments.size() > 1 && arguments.at(1) == QLatin1String("atlas"))
    return atlas::RunAtlasCommandLine(arguments, out, err);
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromLatin1(kDescription));
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({"h", "help"}, "Show this help.");
  const QCommandLineOption version("version", "Show the program version.");
  const QCommandLineOption listFonts("list-fonts", "List the installed font families and stop.");
  const QCommandLineOption font[2] = {{"font1", "Face of font set 1 (default Arial).", "face", "Arial"},
                                      {"font2", "Face of font set 2 (default Arial).", "face", "Arial"}};
  const QCommandLineOption size[2] = {{"size1", "Size of set 1 in points, or auto (default).", "points", "auto"},
                                      {"size2", "Size of set 2 in points, or auto (default).", "points", "auto"}};
  const QCommandLineOption style[2] = {{"style1", "Style of set 1: any of b (bold), i (italic), u (underline).", "biu"},
                                       {"style2", "Style of set 2: any of b, i, u.", "biu"}};
  const QCommandLineOption align[2] = {{"align1", "Alignment of set 1: left, right or center (default).", "align", "center"},
                                       {"align2", "Alignment of set 2: left, right or center (default).", "align", "center"}};
  const QCommandLineOption mode("mode", "two-font (codes 32-159 of both sets, default) or full (codes 0-255 of set 1).", "mode", "two-font");
  const QCommandLineOption texture("texture", "Sheet size: 64, 128, 256, 512 (default), 1024 or 2048.", "pixels", "512");
  const QCommandLineOption background("background", "Background colour (default #000000).", "color", "#000000");
  const QCommandLineOption foreground("foreground", "Character colour (default #FFFFFF).", "color", "#FFFFFF");
  const QCommandLineOption gridColor("grid-color", "Grid colour (default #FFFF00).", "color", "#FFFF00");
  const QCommandLineOption grid("grid", "Draw the cell grid.");
  const QCommandLineOption smoothing("smoothing", "Smooth (antialiased) glyphs; default hard edges.");
  const QCommandLineOption image("image", "Save the sheet as this image file (- for standard output).", "file");
  const QCommandLineOption format("format", "Image format: bmp, tga8, tga24, tga32, raw or png (default from the file name's extension; .tga means tga32).", "format");
  const QCommandLineOption origin("origin", "Texture origin of TGA and RAW files: top-left (default) or bottom-right.", "origin", "top-left");
  const QCommandLineOption metrics("metrics", "Save the character widths to this file (- for standard output).", "file");
  const QCommandLineOption metricsFormat("metrics-format", "Widths format: ini, byte or abc (placement + ABC); default from the file name's extension: .ini ini, .dat byte.", "format");
  const QCommandLineOption descriptor("descriptor", "Save a font descriptor (BMFont text, or JSON for .json) with its PNG page NAME.png beside it; in the two-font mode set 2 goes to NAME-2.", "file");
  parser.addOptions({help, version, listFonts, font[0], font[1], size[0], size[1], style[0], style[1],
                     align[0], align[1], mode, texture, background, foreground, gridColor, grid,
                     smoothing, image, format, origin, metrics, metricsFormat, descriptor});

  if (!parser.parse(arguments)) {
    err << parser.errorText() << "\nTry Runefold --help.\n";
    return 2;
  }
  if (parser.isSet(help)) {
    out << parser.helpText();
    return 0;
  }
  if (parser.isSet(version)) {
    out << VersionLabel() << '\n';
    return 0;
  }
  const QStringList families = InstalledFontFamilies();
  if (parser.isSet(listFonts)) {
    for (const QString& f : families) out << f << '\n';
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    err << "Unexpected argument: " << parser.positionalArguments().first() << "\nTry Runefold --help.\n";
    return 2;
  }

  SheetSettings settings;
  auto bad = [&](const QString& what) {
    err << "Invalid value for --" << what << ".\nTry Runefold --help.\n";
    return 2;
  };
  auto refuse = [&](const QString& message) {
    err << message << "Try Runefold --help.\n";
    return 2;
  };
  static const std::map<QString, CharSetMode> kModes = {{"two-font", CharSetMode::TwoFont}, {"full", CharSetMode::Full}};
  if (!Lookup(kModes, parser.value(mode), settings.mode)) return bad("mode");
  static const std::map<QString, int> kAlign = {{"left", kAlignLeft}, {"right", kAlignRight}, {"center", kAlignCenter}, {"centre", kAlignCenter}};
  QStringList fontNotes;
  for (int s = 0; s < 2; ++s) {
    FontSetSettings& set = settings.sets[static_cast<std::size_t>(s)];
    const QString wanted = parser.value(font[s]);
    const FamilyChoice choice = PickFamily(families, wanted);
    set.face = families.value(choice.index);
    // The full character set draws set 1 only; a missing font 2 then does not matter.
    const bool used = s == 0 || settings.mode == CharSetMode::TwoFont;
    if (choice.substituted && used)
      fontNotes.append(QStringLiteral("Font %1: \"%2\" is not installed; using %3.").arg(s + 1).arg(wanted, set.face));
    if (!ParseSize(parser.value(size[s]), set)) return bad(size[s].names().first());
    const QString styleText = parser.value(style[s]).toLower();
    for (QChar c : styleText) {
      if (c == u'b') set.bold = true;
      else if (c == u'i') set.italic = true;
      else if (c == u'u') set.underline = true;
      else return bad(style[s].names().first());
    }
    if (!Lookup(kAlign, parser.value(align[s]), set.align)) return bad(align[s].names().first());
  }
  bool ok = false;
  settings.textureSize = parser.value(texture).toInt(&ok);
  if (!ok || std::find(kTextureSizes.begin(), kTextureSizes.end(), settings.textureSize) == kTextureSizes.end())
    return bad("texture");
  if (!ParseColor(parser.value(background), settings.background)) return bad("background");
  if (!ParseColor(parser.value(foreground), settings.foreground)) return bad("foreground");
  if (!ParseColor(parser.value(gridColor), settings.gridColor)) return bad("grid-color");
  settings.drawGrid = parser.isSet(grid);
  settings.fontSmoothing = parser.isSet(smoothing);

  // PNG (no value here) is drawn with transparency from the settings rather than written from the
  // sheet.
  static const std::map<QString, std::optional<ImageFormat>> kFormats = {{"bmp", ImageFormat::Bmp},
      {"tga8", ImageFormat::Tga8}, {"tga24", ImageFormat::Tga24}, {"tga32", ImageFormat::Tga32},
      {"tga", ImageFormat::Tga32}, {"raw", ImageFormat::Raw}, {"png", std::nullopt}};
  std::optional<ImageFormat> imageChoice = ImageFormat::Tga32;
  if (parser.isSet(image)) {
    const QString problem = PickFormat(parser, format, kFormats, kFormats, parser.value(image), "image",
                                       "bmp, tga8, tga24, tga32, raw or png", imageChoice);
    if (!problem.isEmpty()) return refuse(problem);
  }
  static const std::map<QString, int> kOrigins = {{"top-left", kOriginTopLeft}, {"bottom-right", kOriginBottomRight}};
  int textureOrigin = kOriginTopLeft;
  if (!Lookup(kOrigins, parser.value(origin), textureOrigin)) return bad("origin");
  static const std::map<QString, MetricsFormat> kMetrics = {{"ini", MetricsFormat::Ini}, {"byte", MetricsFormat::Bytes}, {"abc", MetricsFormat::PlacementAbc}};
  // The window saves the INI format as .ini and both binary formats as .dat; .dat alone means
  // the plain width table.
  static const std::map<QString, MetricsFormat> kMetricsExtensions = {{"ini", MetricsFormat::Ini}, {"dat", MetricsFormat::Bytes}};
  MetricsFormat widthsFormat = MetricsFormat::Ini;
  if (parser.isSet(metrics)) {
    const QString problem = PickFormat(parser, metricsFormat, kMetrics, kMetricsExtensions, parser.value(metrics),
                                       "widths", "ini, byte or abc", widthsFormat);
    if (!problem.isEmpty()) return refuse(problem);
  } else if (parser.isSet(metricsFormat) && !Lookup(kMetrics, parser.value(metricsFormat), widthsFormat)) {
    return bad("metrics-format");
  }
  if (!parser.isSet(image) && !parser.isSet(metrics) && !parser.isSet(descriptor)) {
    err << "Nothing to do: give --image, --metrics and/or --descriptor.\nTry Runefold --help.\n";
    return 2;
  }

  const bool imageToStdout = parser.isSet(image) && parser.value(image) == QStringLiteral("-");
  const bool metricsToStdout = parser.isSet(metrics) && parser.value(metrics) == QStringLiteral("-");
  if (imageToStdout && metricsToStdout) {
    err << "Only one of --image and --metrics can go to standard output (-).\nTry Runefold --help.\n";
    return 2;
  }
  // With a file on standard output, the notes go with the errors, so the file stays clean.
  QTextStream& notes = imageToStdout || metricsToStdout ? err : out;
  // A pipe named as an output may get its reader only after this program has started.
  const WaitForPipeReaders waitForReaders;

  for (const QString& note : fontNotes) err << note << '\n';

  QImage sheet;
  SheetTables tables;
  const RenderReport report = RenderFontSheet(settings, sheet, tables);
  for (int s = 0; s < 2; ++s) {
    if (report.fittedSize[static_cast<std::size_t>(s)])
      notes << "Font " << (s + 1) << ": " << settings.sets[static_cast<std::size_t>(s)].face << " at "
          << SizeText(*report.fittedSize[static_cast<std::size_t>(s)]) << " points (automatic)\n";
  }
  if (report.clampedValues > 0)
    notes << report.clampedValues << " metric values did not fit their fields and were clamped.\n";
  if (report.clampedSize) notes << "Sizes above " << kMaxManualPoints << " points were drawn at " << kMaxManualPoints << ".\n";

  int result = 0;
  if (parser.isSet(image) && !imageChoice) {
    if (const auto error = SaveSheetPng(settings, parser.value(image))) {
      err << "The image (--image) was not saved.\nError #" << error->number << "\n\n" << error->description << '\n';
      result = 1;
    }
  } else if (parser.isSet(image)) {
    if (const auto error = SaveSheetImage(*imageChoice, sheet, parser.value(image), textureOrigin)) {
      err << "The image (--image) was not saved.\n" << ImageWriterMessage(*imageChoice, *error) << '\n';
      result = 1;
    }
  }
  if (parser.isSet(descriptor)) {
    if (const auto error = SaveSheetDescriptors(settings, parser.value(descriptor))) {
      err << "The descriptor (--descriptor) was not saved.\nError #" << error->number << "\n\n" << error->description << '\n';
      result = 1;
    }
  }
  if (parser.isSet(metrics)) {
    if (const auto error = SaveFontMetrics(widthsFormat, tables, parser.value(metrics))) {
      err << "The widths (--metrics) were not saved.\nError #" << error->number << "\n\n" << error->description << '\n';
      result = 1;
    }
  }
  return result;
}

}  // namespace runefold
