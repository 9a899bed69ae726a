#include "program_info.h"

#include "number_text.h"

namespace runefold {

float VersionNumber() {
  return static_cast<float>(LeadingNumber(QString::number(kVersionMajor) + u'.' + QString::number(kVersionMinor)));
}

QString VersionLabel() {
  return QString::fromLatin1(kAppTitle) + QStringLiteral(" v%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

QString ReleaseNotesResource() {
  // One line per item: the window wraps them to its width.
  return QStringLiteral(
      "Version 1.0.0 - 13 December 2026|"
      "==================================|"
      "  * First release of Runefold for Linux (Qt 6).|"
      "  * Draws an installed font into a 16 x 16 grid on a square sheet of 64 to 2048 pixels: two fonts with "
      "codes 32-159 each, or one font with all codes 0-255.|"
      "  * Automatic font size per font set: the largest size whose widest character and line height fit a cell.|"
      "  * Left, centre and right alignment, bold, italic and underline, grid lines, free colours.|"
      "  * Smooth or hard-edged glyphs; the same settings give the same sheet on every machine, in the window "
      "and on the command line.|"
      "  * Saves BMP, 8-bit grey, 24-bit and 32-bit (alpha) TGA and RAW images, top-left or bottom-right origin, "
      "and the character widths as INI, byte or placement+ABC tables.|"
      "  * Saves into named pipes and devices in place and keeps hard-linked files linked; a plain file is "
      "replaced only once the new one is complete.|"
      "  * Metric values that do not fit their fields are clamped and the status bar says so.|"
      "  * A font that is not installed gets its metric-compatible stand-in (Liberation Sans for Arial).|"
      "  * A command-line mode (Runefold --help) for build pipelines, without a window.|"
      "  * Settings are kept in Runefold.INI next to the program, or in ~/.config/Runefold when the program's "
      "folder is read-only.");
}

}  // namespace runefold
