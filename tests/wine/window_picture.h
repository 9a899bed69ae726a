// A picture of a window as the screen shows it, saved as an RGB PNG (zlib for the compression).
#pragma once

#include <windows.h>

#include <string>

// Empty on success; otherwise what went wrong.
std::string SaveWindowPicture(HWND window, const std::string& pngPath);
