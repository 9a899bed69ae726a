#pragma once
// The one settings file instance the program shares for its whole run, section "Settings".
//
// Where the file lives: next to the program, named after it with ".INI", when that place can
// take it (a build tree, a portable copy). When it cannot (a system-wide install in a read-only
// folder, a read-only file, or a folder of that name), the file lives in the user's
// configuration folder instead, $XDG_CONFIG_HOME/Runefold/ (usually ~/.config/Runefold/); a
// settings file next to the program is read first, by copying it there once, so an
// administrator's defaults still apply. Whether the file can then be written is up to the file
// system: writes that fail are recorded (clsINIFile::LastWriteError) for the window to report.
#include "ini_file.h"

#include <functional>

namespace runefold {

inline const QString kSettingsSection = QStringLiteral("Settings");

clsINIFile& SettingsFile();

// Whether a new file may be made in `folder`, or an existing file written.
using WritableCheck = std::function<bool(const QString& path)>;
bool IsWritable(const QString& path);

// The settings file to use, given the one next to the program and the one in the user's
// configuration folder (see above). May copy the first to the second.
QString ChooseSettingsFile(const QString& besideProgram, const QString& userFile,
                           const WritableCheck& writable = IsWritable);
// The user's settings file: the configuration folder, "Runefold/", the program's base name and
// ".INI".
QString UserSettingsFilename();

}  // namespace runefold
