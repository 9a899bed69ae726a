// The shell's default action and the system beep.
#include "core/system_shell.h"

#include <windows.h>
#include <shellapi.h>

namespace zarnx {

bool StartSetupProgram(const std::filesystem::path& file) {
  char drive[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableA("SystemDrive", drive, sizeof drive);
  std::string folder = length > 0 && length < sizeof drive ? std::string(drive, length) : "C:";
  folder += "\\";
  const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(
      nullptr, nullptr, file.wstring().c_str(), nullptr,
      std::filesystem::path(folder).wstring().c_str(), SW_SHOWNORMAL));
  return result > 32;
}

void SystemBeep(unsigned frequency, unsigned durationMs) { ::Beep(frequency, durationMs); }

}  // namespace zarnx
