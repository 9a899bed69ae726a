#pragma once
// Small file and folder routines of the tool. Paths use "/" on this system; "\" is accepted as a
// separator too, so a settings file written on Windows still names a folder here.
//
// The two system folders of the tool's design map onto this system as follows:
//  - WindowsFolder(): the user's home folder (so the default save folder, the Windows folder +
//    "Desktop", becomes ~/Desktop);
//  - SystemFolder(): /usr/lib, where the shared system libraries live.
// Both are returned without a trailing separator, as the system calls return them.
//
// A Windows port supplies here: WindowsFolder() and SystemFolder() from GetWindowsDirectoryW and
// GetSystemDirectoryW, and "\" as the separator AddBackslash appends.
#include <QString>

namespace runefold {

bool FileExists(const QString& path);    // false for an empty path or a folder
bool FolderExists(const QString& path);  // the path with a separator appended names a folder
// The path up to and including its last ":", "\" or "/"; empty when it has none.
QString FolderOfPath(const QString& path);
// The text with a separator appended when it does not end in "\" or "/".
QString AddBackslash(const QString& text);
QString WindowsFolder();
QString SystemFolder();
// The folder of the running program, without a trailing separator.
QString ProgramFolder();
// The folder of the running program, a separator, the program's base name and ".INI".
QString DefaultIniFilename();

}  // namespace runefold
