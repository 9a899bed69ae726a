#pragma once
// The settings file of the Windows program: the keys of section "Settings" that describe the
// sheet, read with their defaults and written in the order the window writes them when it
// closes. The file is written in the Windows code page (Windows-1252), as the system's profile
// calls write it; UTF-8 files are read as well.
#include "gdi_sheet.h"
#include "ini_text.h"

#include <optional>
#include <string>

namespace runefold::win {

inline constexpr const char* kSettingsSection = "Settings";

IniText LoadSettingsFile(const std::wstring& path);
std::optional<std::string> SaveSettingsFile(const std::wstring& path, const IniText& text);

WinSheetSettings ReadSheetSettings(const IniText& text);
void StoreSheetSettings(IniText& text, const WinSheetSettings& settings);

}  // namespace runefold::win
