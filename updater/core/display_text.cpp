#include "core/display_text.h"

#include <charconv>
#include <cmath>

namespace zarnx {
namespace {

std::string Localized(std::string text) {
  const auto point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, UserDecimalSeparator());
  return text;
}

}  // namespace

std::string NumberText(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return Localized(std::string(text, result.ptr));
}

std::string VersionText(float version) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(version),
                                    std::chars_format::general, 7);
  return Localized(std::string(text, result.ptr));
}

std::string SizeText(std::int64_t setupSize) { return std::to_string(setupSize / 1024) + " kb"; }

std::string PercentText(std::int64_t received, std::int64_t setupSize) {
  const auto percent = setupSize > 0 ? received * 100 / setupSize : 0;
  return std::to_string(percent) + "%";
}

std::string SpeedText(std::int64_t received, std::int64_t elapsedMs) {
  const double seconds = (static_cast<double>(elapsedMs) + 0.1) / 1000.0;
  const double speed = std::round(static_cast<double>(received) / 1024.0 / seconds * 100.0) / 100.0;
  return NumberText(speed) + " Kb sec";
}

std::string UpdatePrompt(float version) {
  return std::string("ZarnX version ") + VersionText(version) + " is Available" + "\n" +
         " Do You want to UpDate Now ?";
}

std::string CompletionText(const std::string& setupPath) {
  return std::string("ZarnX setup file has been downloaded ") + "and saved as: " + setupPath +
         ".  Before Intalling New ZarnX version ," +
         " Make sure old Version has been removed from system.";
}

}  // namespace zarnx
