// The texts the window shows, spelled exactly as the updater has always shown them.
#pragma once

#include <cstdint>
#include <string>

namespace zarnx {

// A number as the user's locale writes it, shortest form (1 -> "1", 1.5 -> "1.5").
std::string NumberText(double value);
// The version as a single-precision number shows it: at most 7 significant digits.
std::string VersionText(float version);

std::string SizeText(std::int64_t setupSize);                            // "4 kb"
std::string PercentText(std::int64_t received, std::int64_t setupSize);  // "48%"
// received / 1024 / elapsed seconds, rounded to 2 decimals, + " Kb sec"; the elapsed time is
// (milliseconds + 0.1) / 1000 so the first block never divides by zero.
std::string SpeedText(std::int64_t received, std::int64_t elapsedMs);

std::string UpdatePrompt(float version);
std::string CompletionText(const std::string& setupPath);

// The user's decimal separator (each platform asks its own locale settings); numbers never
// get digit grouping: "1234.5", never "1,234.5".
std::string UserDecimalSeparator();

}  // namespace zarnx
