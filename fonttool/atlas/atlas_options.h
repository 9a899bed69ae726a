#pragma once
// The atlas mode's options, each defined once: its command-line name, its key in the settings
// file (section "Atlas"), the form and limits of its value, its default (the AtlasRequest's own
// initial value) and its help. The command line builds its options and its help from this table,
// the settings file is read and written through it, and the window takes its controls' limits
// and tips from it; all three then build through BuildRequestedAtlas.
//
// One set of limits for every road, the wider where the files allow it: padding and spacing up
// to 256 pixels (four and two values), pages 1 to 8192 pixels a side, sizes 4 to 1024, distance
// ranges 1 to 64 pixels, supersampling up to 8 x 8.
#include "atlas_request.h"

#include <QString>
#include <span>

class QCommandLineParser;

namespace runefold::atlas {

struct AtlasOption {
  const char* name;       // --name on the command line
  const char* key;        // key in the settings file; nullptr: the command line only
  const char* valueName;  // the value's name in --help; nullptr for a flag
  const char* help;
  double min = 0, max = 0;  // limits of each number of the value; equal when it holds none
  bool words = false;       // the command line names the value in words, listed in the help
  // A flag sets a field to a value.
  bool AtlasRequest::*flag = nullptr;
  bool flagValue = true;
  // A value is read from text into the request; false when the text is not valid. With `clamp`
  // (the settings file) numbers beyond the limits take the nearest limit instead.
  bool (*parse)(const AtlasOption& option, const QString& text, bool clamp, AtlasRequest& request) = nullptr;
  // The value's text in the settings file.
  QString (*format)(const AtlasRequest& request) = nullptr;
};

std::span<const AtlasOption> AtlasOptions();
// The option of that command-line name (one of the table's; anything else is a programming error).
const AtlasOption& FindAtlasOption(const char* name);
// The help of --help and of the window's tips: the text, the limits and the default.
QString AtlasOptionHelp(const AtlasOption& option);

// Reads text into the option's field (see AtlasOption::parse); a flag takes its value whatever
// the text.
bool ApplyAtlasOption(const AtlasOption& option, const QString& text, bool clamp, AtlasRequest& request);

}  // namespace runefold::atlas
