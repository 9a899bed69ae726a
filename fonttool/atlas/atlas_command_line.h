#pragma once
// "Runefold atlas ...": builds a packed font atlas without a window (see --help).
#include <QStringList>

#include "font_atlas.h"

class QTextStream;

namespace runefold::atlas {

// `arguments` starts with the program name followed by "atlas". Returns the exit code: 0 done,
// 1 the font could not be used or the files not written, 2 bad arguments, 3 characters missing
// with --missing error (then nothing is written).
int RunAtlasCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);

// A one-line account of a built atlas, e.g. "95 characters on 1 page of 256 x 256, ...".
QString AtlasSummary(const FontAtlas& atlas);

}  // namespace runefold::atlas
