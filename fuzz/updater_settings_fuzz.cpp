// Hostile settings files (ZarnXUpdateManager.ini, UTF-8 or Windows-1252): reading never fails
// outright, and recording the highest serial changes that one value and no other.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ini_text.h"
#include "core/settings.h"

namespace {

bool IsUtf8(const std::string& text) { return zarnx::SettingsTextToUtf8(text) == text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::string text = zarnx::SettingsTextToUtf8(raw);
  if (!IsUtf8(text)) __builtin_trap();  // the conversion always ends in UTF-8

  const zarnx::UpdaterSettings settings = zarnx::ParseUpdaterSettings(text, raw, "/opt/zarnx");
  if (settings.updateUrl.empty() && settings.problems.empty()) __builtin_trap();  // always a problem
  if (settings.limits.deadlineSeconds <= 0 || settings.limits.stallSeconds <= 0) __builtin_trap();

  const std::string changed = zarnx::SetIniValue(raw, "State", "HighestSerial", "12345");
  if (zarnx::IniValue(changed, "State", "HighestSerial") != "12345") __builtin_trap();
  for (const char* key : {"UpdateURL", "PublicKey", "CAFile", "EngineComponent", "Deadline"}) {
    if (zarnx::IniValue(changed, "Settings", key) != zarnx::IniValue(raw, "Settings", key))
      __builtin_trap();
  }
  return 0;
}
