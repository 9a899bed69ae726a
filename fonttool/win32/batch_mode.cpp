/*
 * Runs one command-line job without a window. The arguments are parsed into a name-to-value map
 * and a flag set, then checked and turned into a WinSheetSettings. The sheet is drawn once and
 * written as an image file, a widths file and/or into the settings file. A leading "atlas"
 * argument hands the whole command to RunAtlasMode instead. Every refused argument ends with exit
 * code 2 before anything is drawn; a missing bitmap or a failed write gives 1. Messages are
 * appended to the `out` and `err` strings, so the caller decides where they appear.
 */
#include "batch_mode.h"

#include "font_list.h"
#include "gdi_atlas.h"
#include "gdi_sheet.h"
#include "image_encoding.h"
#include "metrics_encoding.h"
#include "number_format.h"
#include "win_files.h"
#include "win_settings.h"
#include "win_text.h"

#include <algorithm>
#include <map>
#include <optional>

namespace runefold::win {
namespace {

const char* const kHelp =
    "Usage: Runefold [options]\n"
    "Draws the characters of an installed font into a 16 x 16 grid of cells on a square\n"
    "texture sheet and saves it as an image, and/or saves the character widths.\n"
    "Without arguments the program opens its window. Fonts: the first installed family that\n"
    "begins with the name, ignoring case; a name that is not installed gets the family the\n"
    "system puts in its place, and the program says which. Sizes are points (12, 12.5) or\n"
    "auto; 0 is auto. Colours are #RRGGBB or a decimal value with red in the low byte.\n"
    "An output may be - (standard output).\n"
    "\n"
    "Options:\n"
    "  -h, --help              Show this help.\n"
    "  --version               Show the program version.\n"
    "  --list-fonts            List the installed font families and stop.\n"
    "  --font1 <face>          Face of font set 1 (default Arial).\n"
    "  --font2 <face>          Face of font set 2 (default Arial).\n"
    "  --size1 <points>        Size of set 1 in points, or auto (default).\n"
    "  --size2 <points>        Size of set 2 in points, or auto (default).\n"
    "  --style1 <biu>          Style of set 1: any of b (bold), i (italic), u (underline).\n"
    "  --style2 <biu>          Style of set 2: any of b, i, u.\n"
    "  --align1 <align>        Alignment of set 1: left, right or center (default).\n"
    "  --align2 <align>        Alignment of set 2: left, right or center (default).\n"
    "  --mode <mode>           two-font (codes 32-159 of both sets, default) or full (codes 0-255 of set 1).\n"
    "  --texture <pixels>      Sheet size: 64, 128, 256, 512 (default), 1024 or 2048.\n"
    "  --background <color>    Background colour (default #000000).\n"
    "  --foreground <color>    Character colour (default #FFFFFF).\n"
    "  --grid-color <color>    Grid colour (default #FFFF00).\n"
    "  --grid                  Draw the cell grid.\n"
    "  --smoothing             Smooth (antialiased) glyphs; default hard edges.\n"
    "  --image <file>          Save the sheet as this image file (- for standard output).\n"
    "  --format <format>       Image format: bmp, tga8, tga24, tga32 or raw (default from the file name's\n"
    "                          extension; .tga means tga32).\n"
    "  --origin <origin>       Texture origin of TGA and RAW files: top-left (default) or bottom-right.\n"
    "  --metrics <file>        Save the character widths to this file (- for standard output).\n"
    "  --metrics-format <f>    Widths format: ini, byte or abc (placement + ABC); default from the file\n"
    "                          name's extension: .ini ini, .dat byte.\n"
    "  --save-settings         Also keep these settings in the settings file, as closing the window does.\n";

// ASCII-only lower-casing. Every name map below has lower-case keys, so option values match in any
// case.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// Looks up `text` lowered. On a miss `out` keeps its value, which is why each caller sets a
// default first.
template <typename T>
bool Lookup(const std::map<std::string, T>& names, const std::string& text, T& out) {
  const auto it = names.find(Lower(text));
  if (it == names.end()) return false;
  out = it->second;
  return true;
}

// Returns the text after the last dot, but only if that dot follows the last \, / or :.
// "dir.v2\sheet" gives "", and so does "sheet.", which has nothing after its dot.
std::string Extension(const std::string& file) {
  const std::size_t slash = file.find_last_of("\\/:");
  const std::size_t dot = file.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return file.substr(dot + 1);
}

// The format of an output: the one its option names, or else the one its file name's extension
// stands for. The message for the user when there is none; empty on success.
template <typename T>
std::string PickFormat(const std::optional<std::string>& option, const std::string& optionName,
                       const std::map<std::string, T>& names, const std::map<std::string, T>& extensions,
                       const std::string& file, const char* what, const char* choices, T& out) {
  // Every message except the invalid-value one ends with this hint naming the option to add.
  const std::string give = ": give --" + optionName + " (" + choices + ").\n";
  // An explicit format option wins over the file name, and its value is checked against `names`
  // only.
  if (option) {
    if (Lookup(names, *option, out)) return {};
    return "Invalid value for --" + optionName + ": \"" + *option + "\" (" + choices + ").\n";
  }
  // Checked before the extension, because "-" has none.
  if (file == "-") return "Standard output (-) has no file name to tell the format" + give;
  const std::string extension = Extension(file);
  if (extension.empty())
    return std::string("The ") + what + " file name \"" + file + "\" has no extension to tell the format" + give;
  if (Lookup(extensions, extension, out)) return {};
  return std::string("Unknown ") + what + " file extension \"." + extension + "\"" + give;
}

// The parsed command line. `values` keeps the last text given for each value option and `flags`
// the flag options seen; Flag only asks whether a name is present.
struct Options {
  std::map<std::string, std::string> values;
  std::map<std::string, bool> flags;
  std::optional<std::string> Value(const std::string& name) const {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  std::string Value(const std::string& name, const std::string& fallback) const { return Value(name).value_or(fallback); }
  bool Flag(const std::string& name) const { return flags.count(name) != 0; }
};

// Option names are matched exactly, so "--Grid" is unknown; only option values are compared
// without regard to case.
const std::vector<std::string> kValueOptions = {"font1", "font2", "size1", "size2", "style1", "style2", "align1",
                                                "align2", "mode", "texture", "background", "foreground",
                                                "grid-color", "image", "format", "origin", "metrics",
                                                "metrics-format"};
const std::vector<std::string> kFlagOptions = {"help", "h", "version", "list-fonts", "grid", "smoothing",
                                               "save-settings"};

// "--name value", "--name=value" and the single-dash forms; the error text when they do not parse.
std::string ParseOptions(const std::vector<std::string>& args, Options& options) {
  // Index 0 is the program name. One or two leading dashes are stripped, so "-font1 Arial" and
  // "--h" are accepted too. A bare "-" is refused as an argument, and "--" alone leaves an empty
  // name, reported as an unknown option.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') return "Unexpected argument: " + arg + "\nTry Runefold --help.\n";
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    std::optional<std::string> inlineValue;
    // "--name=value" splits at the first "=", so the value may hold further "=" signs.
    if (const std::size_t eq = name.find('='); eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    if (std::find(kFlagOptions.begin(), kFlagOptions.end(), name) != kFlagOptions.end()) {
      if (inlineValue) return "Unexpected value after '" + arg + "'.\nTry Runefold --help.\n";
      // "-h" is stored as "help", so only Flag("help") needs asking.
      options.flags[name == "h" ? "help" : name] = true;
    } else if (std::find(kValueOptions.begin(), kValueOptions.end(), name) != kValueOptions.end()) {
      if (!inlineValue) {
        // Without "=", the next argument is taken as the value even when it begins with a dash:
        // "--image --grid" saves to a file named "--grid".
        if (i + 1 >= args.size()) return "Missing value after '" + arg + "'.\nTry Runefold --help.\n";
        inlineValue = args[++i];
      }
      // A repeated option keeps its last value.
      options.values[name] = *inlineValue;
    } else {
      return "Unknown option '" + name + "'.\nTry Runefold --help.\n";
    }
  }
  return {};
}

std::string VersionLabel() {
  return std::string("Runefold v") + std::to_string(RUNEFOLD_VERSION_MAJOR) + "." + std::to_string(RUNEFOLD_VERSION_MINOR) +
         "." + std::to_string(RUNEFOLD_VERSION_PATCH);
}

}  // namespace

int RunBatchMode(const std::vector<std::string>& arguments, std::string& out, std::string& err) {
  // Only the first argument is checked, so "atlas" anywhere later on the line is an unexpected
  // argument.
  if (arguments.size() > 1 && arguments[1] == "atlas") return RunAtlasMode(arguments, out, err);
  Options options;
  if (const std::string problem = ParseOptions(arguments, options); !problem.empty()) {
    err += problem;
    return 2;
  }
  // Help, version and the font list are answered in that order before any option value is checked,
  // so "--help --texture 7" still prints the help.
  if (options.Flag("help")) {
    out += kHelp;
    return 0;
  }
  if (options.Flag("version")) {
    out += VersionLabel() + "\n";
    return 0;
  }
  // The family list is read even when it is not printed, because the font options below are
  // matched against it.
  const std::vector<std::string> families = InstalledFontFamilies();
  if (options.Flag("list-fonts")) {
    for (const std::string& f : families) out += f + "\n";
    return 0;
  }

  WinSheetSettings settings;
  auto bad = [&](const std::string& what) {
    err += "Invalid value for --" + what + ".\nTry Runefold --help.\n";
    return 2;
  };
  auto refuse = [&](const std::string& message) {
    err += message + "Try Runefold --help.\n";
    return 2;
  };
  static const std::map<std::string, CharSetMode> kModes = {{"two-font", CharSetMode::TwoFont}, {"full", CharSetMode::Full}};
  if (!Lookup(kModes, options.Value("mode", "two-font"), settings.mode)) return bad("mode");
  static const std::map<std::string, int> kAlign = {{"left", kAlignLeft}, {"right", kAlignRight}, {"center", kAlignCenter}, {"centre", kAlignCenter}};
  // Kept apart from set.face so the substitution note can quote the name as typed.
  std::vector<std::string> wantedFaces(2);
  for (int s = 0; s < 2; ++s) {
    auto& set = settings.sets[static_cast<std::size_t>(s)];
    const std::string digit = std::to_string(s + 1);
    wantedFaces[static_cast<std::size_t>(s)] = options.Value("font" + digit, "Arial");
    // Picks the first installed family that begins with the typed name, in the list's case-blind
    // order.
    const int index = FindItemStartingWith(families, wantedFaces[static_cast<std::size_t>(s)]);
    // A name that is not installed is given to GDI as it is: the system's substitutes decide.
    set.face = index >= 0 ? families[static_cast<std::size_t>(index)] : wantedFaces[static_cast<std::size_t>(s)];
    // Size, style and alignment are parsed for both sets even in full mode, where only set 1 is
    // drawn; a bad --size2 is refused there too.
    if (!ParseSizeText(options.Value("size" + digit, "auto"), set.autoSize, set.sizeText)) return bad("size" + digit);
    // Letters may repeat and come in any case and order. An empty value leaves all three styles
    // off, and any other letter refuses the whole option.
    for (char c : Lower(options.Value("style" + digit, ""))) {
      if (c == 'b') set.bold = true;
      else if (c == 'i') set.italic = true;
      else if (c == 'u') set.underline = true;
      else return bad("style" + digit);
    }
    if (!Lookup(kAlign, options.Value("align" + digit, "center"), set.align)) return bad("align" + digit);
  }
  const std::string textureText = options.Value("texture", "512");
  // 0 marks no match. The text must equal one of the six sizes exactly, so "0512" or "512px" is
  // refused.
  settings.textureSize = 0;
  for (int size : kTextureSizes) {
    if (textureText == std::to_string(size)) settings.textureSize = size;
  }
  if (settings.textureSize == 0) return bad("texture");
  // Each default is the text the help names, parsed as a typed value would be; "#FFFF00" gives
  // 0x00FFFF.
  if (!ParseColorText(options.Value("background", "#000000"), settings.background)) return bad("background");
  if (!ParseColorText(options.Value("foreground", "#FFFFFF"), settings.foreground)) return bad("foreground");
  if (!ParseColorText(options.Value("grid-color", "#FFFF00"), settings.gridColor)) return bad("grid-color");
  settings.drawGrid = options.Flag("grid");
  settings.fontSmoothing = options.Flag("smoothing");

  static const std::map<std::string, ImageFormat> kFormats = {{"bmp", ImageFormat::Bmp}, {"tga8", ImageFormat::Tga8},
      {"tga24", ImageFormat::Tga24}, {"tga32", ImageFormat::Tga32}, {"tga", ImageFormat::Tga32}, {"raw", ImageFormat::Raw}};
  const auto image = options.Value("image");
  // The Tga32 default holds only when no --image is given; with one, PickFormat sets the format or
  // refuses it. Both of its lookups use kFormats, so "sheet.tga24" picks tga24 and ".tga" means
  // tga32.
  ImageFormat imageFormat = ImageFormat::Tga32;
  if (image) {
    const std::string problem = PickFormat(options.Value("format"), "format", kFormats, kFormats, *image, "image",
                                           "bmp, tga8, tga24, tga32 or raw", imageFormat);
    if (!problem.empty()) return refuse(problem);
  }
  static const std::map<std::string, int> kOrigins = {{"top-left", kOriginTopLeft}, {"bottom-right", kOriginBottomRight}};
  int origin = kOriginTopLeft;
  // The origin is checked even when no image is written.
  if (!Lookup(kOrigins, options.Value("origin", "top-left"), origin)) return bad("origin");
  static const std::map<std::string, MetricsFormat> kMetrics = {{"ini", MetricsFormat::Ini}, {"byte", MetricsFormat::Bytes}, {"abc", MetricsFormat::PlacementAbc}};
  // Only .ini and .dat imply a widths format; abc must be named with --metrics-format.
  static const std::map<std::string, MetricsFormat> kMetricsExtensions = {{"ini", MetricsFormat::Ini}, {"dat", MetricsFormat::Bytes}};
  const auto metrics = options.Value("metrics");
  MetricsFormat metricsFormat = MetricsFormat::Ini;
  if (metrics) {
    const std::string problem = PickFormat(options.Value("metrics-format"), "metrics-format", kMetrics,
                                           kMetricsExtensions, *metrics, "widths", "ini, byte or abc", metricsFormat);
    if (!problem.empty()) return refuse(problem);
  } else if (options.Value("metrics-format") && !Lookup(kMetrics, *options.Value("metrics-format"), metricsFormat)) {
    return bad("metrics-format");
  }
  const bool saveSettings = options.Flag("save-settings");
  // --save-settings alone counts as a job: the sheet is still drawn before the settings are
  // stored, so automatic sizes are fitted first.
  if (!image && !metrics && !saveSettings) {
    err += "Nothing to do: give --image, --metrics and/or --save-settings.\nTry Runefold --help.\n";
    return 2;
  }
  // Only one of the two files may take standard output.
  if (image && metrics && *image == "-" && *metrics == "-") {
    err += "Only one of --image and --metrics can go to standard output (-).\nTry Runefold --help.\n";
    return 2;
  }
  // With a file on standard output, the notes go with the errors, so the file stays clean.
  std::string& notes = (image && *image == "-") || (metrics && *metrics == "-") ? err : out;

  GdiSheet sheet;
  SheetTables tables;
  // Draws the sheet into `sheet` and fills `tables`. The report says whether a bitmap was
  // obtained, which face GDI used for each set, the fitted automatic sizes, how many values were
  // clamped and whether the size was capped.
  const GdiReport report = RenderFontSheet(settings, sheet, tables);
  if (!report.ok) {
    err += "The sheet could not be drawn: the system gave no bitmap of that size.\n";
    return 1;
  }
  const bool full = settings.mode == CharSetMode::Full;
  for (int s = 0; s < (full ? 1 : 2); ++s) {
    const auto at = static_cast<std::size_t>(s);
    const std::string& used = report.usedFace[at];
    // The note appears only when the face GDI used does not begin with the chosen family, compared
    // without case; an empty usedFace gives no note. It goes to err even when the other notes go
    // to out.
    if (!used.empty() && Lower(used).rfind(Lower(settings.sets[at].face), 0) != 0) {
      err += "Font " + std::to_string(s + 1) + ": \"" + wantedFaces[at] + "\" is not installed; using " + used + ".\n";
    }
    if (report.fittedSize[at]) {
      // The fitted size replaces sizeText, so the note prints it and the settings later passed to
      // StoreSheetSettings hold it.
      settings.sets[at].sizeText = SizeString(*report.fittedSize[at]);
      notes += "Font " + std::to_string(s + 1) + ": " + (used.empty() ? settings.sets[at].face : used) + " at " +
               settings.sets[at].sizeText + " points (automatic)\n";
    }
  }
  if (report.clampedValues > 0)
    notes += std::to_string(report.clampedValues) + " metric values did not fit their fields and were clamped.\n";
  if (report.clampedSize) notes += "Sizes above 1000 points were drawn at 1000.\n";

  // Each output is tried even after another has failed; result becomes 1 on the first failure and
  // stays 1.
  int result = 0;
  if (image) {
    std::string bytes;
    // The encoder hands over its bytes in chunks, and returning true from each chunk keeps it
    // going. All chunks are gathered so WriteWholeFile receives the whole image at once.
    EncodeSheetImage(imageFormat, sheet.Pixels(), origin, [&](const unsigned char* data, std::size_t size) {
      bytes.append(reinterpret_cast<const char*>(data), size);
      return true;
    });
    if (const auto error = WriteWholeFile(Wide(*image), bytes)) {
      // The image message adds the writer routine's name for the chosen format after the error
      // number; the widths message has the number alone.
      err += "The image (--image) was not saved.\nError #75" + std::string(ImageWriterRoutine(imageFormat)) + "\n\n" +
             *error + "\n";
      result = 1;
    }
  }
  if (metrics) {
    if (const auto error = WriteWholeFile(Wide(*metrics), MetricsFileBytes(metricsFormat, tables))) {
      err += "The widths (--metrics) were not saved.\nError #75\n\n" + *error + "\n";
      result = 1;
    }
  }
  if (saveSettings) {
    // The current settings file is loaded first and the sheet settings are stored into that text.
    // The path is reported only when the save succeeds.
    const std::wstring path = SettingsFilename();
    IniText text = LoadSettingsFile(path);
    StoreSheetSettings(text, settings);
    if (const auto error = SaveSettingsFile(path, text)) {
      err += "The settings were not saved.\n" + *error + "\n";
      result = 1;
    } else {
      notes += "Settings saved in " + Utf8(path) + "\n";
    }
  }
  return result;
}

}  // namespace runefold::win
