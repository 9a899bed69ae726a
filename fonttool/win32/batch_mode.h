#pragma once
// The command line's batch mode of the Windows program: draws a sheet and saves the image and/or
// the widths without opening a window, with the options and messages of the Linux program's
// command line (the atlas mode, PNG images and descriptors are the Linux program's alone).
// --save-settings also records the settings drawn with in the settings file, as closing the
// window does, so the window opens with them.
#include <string>
#include <vector>

namespace runefold::win {

// Arguments in UTF-8, program name first. Returns the exit code (0 success, 1 failure, 2 bad
// arguments); `out` and `err` receive the texts for standard output and standard error.
int RunBatchMode(const std::vector<std::string>& arguments, std::string& out, std::string& err);

}  // namespace runefold::win
