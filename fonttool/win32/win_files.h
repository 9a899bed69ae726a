#pragma once
// The Windows program's files: whole-file reads and writes, the program's folder and where the
// settings file lives.
//
// A plain file is replaced safely: the bytes go to a temporary file beside it, which takes the
// old file's place only when everything was written and flushed, so a failed save keeps the old
// file. The path "-" is standard output. Errors are the system's message with the path.
#include <optional>
#include <string>
#include <string_view>

namespace runefold::win {

std::optional<std::string> WriteWholeFile(const std::wstring& path, std::string_view bytes);
// The file's bytes; nothing when it cannot be read or is larger than `limit`.
std::optional<std::string> ReadWholeFile(const std::wstring& path, std::size_t limit);

// The folder of the running program, without a trailing backslash, and its base name.
std::wstring ProgramFolder();
std::wstring ProgramBaseName();

// The settings file: next to the program, named after it with ".INI", when that place can take
// it; otherwise (a read-only folder, a folder of that name) in the user's application-data
// folder, %APPDATA%\Runefold\, where a file next to the program is copied once so that its
// values still apply.
std::wstring SettingsFilename();

}  // namespace runefold::win
