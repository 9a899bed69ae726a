// The two places where the updater hands over to the operating system.
//
// StartSetupProgram opens the downloaded setup file with the desktop's default action for it:
// xdg-open with the file's path as its single argument, never through a command shell,
// started detached, working folder the user's home folder (the nearest thing to the "C:\" of
// the Windows design that a user may write). SystemBeep asks for the completion beep; the
// window asks for 45000 Hz, above both Windows' Beep range (37 to 32767 Hz) and human hearing,
// so it is silent there, and the Linux side stays silent as well instead of inventing a sound.
//
// On Windows: StartSetupProgram is ShellExecute(no window, no verb, file, no parameters,
// "%SystemDrive%\", SW_SHOWNORMAL), succeeding when the result is above 32, and SystemBeep is
// Beep(frequency, duration).
#pragma once

#include <filesystem>

namespace zarnx {

bool StartSetupProgram(const std::filesystem::path& file);
void SystemBeep(unsigned frequency, unsigned durationMs);

}  // namespace zarnx
