// The INI text of the updater's settings file, read and changed the way the Windows profile
// calls do: sections and keys compared without case, a value is everything after the first "="
// (blanks around it trimmed), lines starting with ";" or "#" are comments, a missing file or key
// reads as missing. Changing a value keeps every other byte of the text as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarnx {

// The value of `key` in `section`; the first one wins. nullopt when absent.
std::optional<std::string> IniValue(std::string_view text, std::string_view section,
                                    std::string_view key);

// `text` with `key` in `section` set to `value`: the first such line is replaced in place,
// otherwise a line is added at the end of the section, or the section is added at the end of
// the text. New lines end the way the text's lines end (CR LF or LF).
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

// Settings text as UTF-8: UTF-8 text stays as it is; anything else is read as Windows-1252,
// the code page the updater's settings files were written in on Windows.
std::string SettingsTextToUtf8(std::string_view raw);

}  // namespace zarnx
