#include "number_format.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace runefold {

double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  double sign = 1.0;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') sign = -1.0;
    ++i;
  }
  // The digits are gathered first so that the conversion is exact and locale-free.
  std::string digits;
  bool point = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
    } else if (c == '.' && !point) {
      point = true;
      digits.push_back('.');
    } else {
      break;
    }
  }
  if (digits.empty() || digits == ".") return 0.0;
  double value = 0.0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec != std::errc()) return 0.0;
  return sign * value;
}

double RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double diff = value - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1.0;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

namespace {
template <typename T>
T RoundClamped(double value) {
  if (std::isnan(value)) return 0;
  const double r = RoundHalfEven(value);
  if (r <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (r >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

template <typename T>
std::string ShortestText(T value) {
  if (std::isnan(value)) return "0";
  char buffer[400];  // room for the longest fixed-form double
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}
}  // namespace

std::int32_t RoundToInt32(double value) { return RoundClamped<std::int32_t>(value); }
std::int16_t RoundToInt16(double value) { return RoundClamped<std::int16_t>(value); }

std::string NumberString(double value) { return ShortestText(value); }
std::string NumberString(float value) { return ShortestText(value); }

std::string SizeString(double points) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, points, std::chars_format::fixed, 4);
  if (result.ec != std::errc()) return "0";
  std::string text(buffer, result.ptr);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace runefold
