// The updater's settings file on arbitrary bytes: the file is written out and read back through
// the loader the updater starts with (every key it knows), then the INI reader is asked for the
// section and key names the input itself spells in its first line ("section/key"). A value that
// comes back is one trimmed line, and the limits stay positive.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace {

// In memory where the system offers it, so the fuzzer is not held up by the disk. Removed again
// when the process ends.
const std::filesystem::path& ScratchFile() {
  static const struct Scratch {
    std::filesystem::path path =
        (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path()) /
        ("zarn-fuzz-updater-" + std::to_string(getpid()) + ".ini");
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } scratch;
  return scratch.path;
}

void CheckValue(const std::optional<std::string>& value) {
  if (!value) return;
  if (value->find('\n') != std::string::npos) __builtin_trap();
  if (!value->empty() && (value->front() == ' ' || value->back() == ' ')) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const zarnx::UpdaterSettings settings = zarnx::LoadUpdaterSettings(ScratchFile(), "/opt/zarnx");
  if (settings.limits.connectTimeoutSeconds <= 0 || settings.limits.stallSeconds <= 0 ||
      settings.limits.minimumBytesPerSecond <= 0) {
    __builtin_trap();
  }

  const std::string_view first = text.substr(0, text.find('\n'));
  const auto slash = first.find('/');
  const std::string_view section = first.substr(0, slash);
  const std::string_view key = slash == std::string_view::npos ? first : first.substr(slash + 1);
  CheckValue(zarnx::IniValue(text, section, key));
  CheckValue(zarnx::IniValue(text, zarnx::kSettingsSection, key));
  return 0;
}
