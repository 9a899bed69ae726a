#include "win_settings.h"

#include "ansi_codepage.h"
#include "number_format.h"
#include "win_files.h"

#include <algorithm>

namespace runefold::win {
namespace {

constexpr std::size_t kMaxSettingsBytes = 16 * 1024 * 1024;

std::string Key(const char* name, int set) { return std::string(name) + std::to_string(set); }

std::string Text(const IniText& text, const std::string& key, const std::string& fallback) {
  return text.Value(kSettingsSection, key).value_or(fallback);
}

std::int32_t Number(const IniText& text, const std::string& key, std::int32_t fallback) {
  const auto value = text.Value(kSettingsSection, key);
  return value ? RoundToInt32(LeadingNumber(*value)) : fallback;
}

int TextureListIndex(int size) {
  const auto it = std::find(kTextureSizes.begin(), kTextureSizes.end(), size);
  return it == kTextureSizes.end() ? 3 : static_cast<int>(it - kTextureSizes.begin());
}

}  // namespace

IniText LoadSettingsFile(const std::wstring& path) {
  const auto bytes = ReadWholeFile(path, kMaxSettingsBytes);
  return IniText::Parse(bytes ? *bytes : std::string());
}

std::optional<std::string> SaveSettingsFile(const std::wstring& path, const IniText& text) {
  return WriteWholeFile(path, AnsiFromUtf8(text.Serialize()));
}

WinSheetSettings ReadSheetSettings(const IniText& text) {
  WinSheetSettings s;
  s.drawGrid = Number(text, "DrawGrid", 0) != 0;
  const int index = std::clamp(Number(text, "TextureListIdx", 3), 0, 5);
  s.textureSize = kTextureSizes[static_cast<std::size_t>(index)];
  s.background = static_cast<std::uint32_t>(Number(text, "BackgroundColor", 0)) & 0xFFFFFF;
  s.foreground = static_cast<std::uint32_t>(Number(text, "ForegroundColor", 16777215)) & 0xFFFFFF;
  s.gridColor = static_cast<std::uint32_t>(Number(text, "GridColor", 65535)) & 0xFFFFFF;
  s.fontSmoothing = Number(text, "FontSmoothing", 0) != 0;
  s.mode = Number(text, "CharacterSetMode", 0) == 0 ? CharSetMode::TwoFont : CharSetMode::Full;
  for (int i = 0; i < 2; ++i) {
    auto& set = s.sets[static_cast<std::size_t>(i)];
    set.face = Text(text, Key("Font", i), "Arial");
    set.sizeText = std::to_string(Number(text, Key("Size", i), 0));
    set.bold = Number(text, Key("Bold", i), 0) != 0;
    set.italic = Number(text, Key("Italic", i), 0) != 0;
    set.underline = Number(text, Key("Underline", i), 0) != 0;
    set.autoSize = Number(text, Key("AutoFontSize", i), 1) != 0;
    set.align = Number(text, Key("Align", i), kAlignCenter);
  }
  return s;
}

void StoreSheetSettings(IniText& text, const WinSheetSettings& s) {
  auto put = [&](const std::string& key, const std::string& value) { text.SetValue(kSettingsSection, key, value); };
  for (int i = 0; i < 2; ++i) {
    const auto& set = s.sets[static_cast<std::size_t>(i)];
    put(Key("Font", i), set.face);
    put(Key("Size", i), set.sizeText);
    put(Key("Bold", i), set.bold ? "1" : "0");
    put(Key("Italic", i), set.italic ? "1" : "0");
    put(Key("Underline", i), set.underline ? "1" : "0");
    put(Key("AutoFontSize", i), set.autoSize ? "1" : "0");
    put(Key("Align", i), std::to_string(set.align));
  }
  put("DrawGrid", s.drawGrid ? "1" : "0");
  put("TextureListIdx", std::to_string(TextureListIndex(s.textureSize)));
  put("BackgroundColor", std::to_string(s.background));
  put("ForegroundColor", std::to_string(s.foreground));
  put("GridColor", std::to_string(s.gridColor));
  put("CharacterSetMode", s.mode == CharSetMode::Full ? "1" : "0");
  put("FontSmoothing", s.fontSmoothing ? "-1" : "0");
}

}  // namespace runefold::win
