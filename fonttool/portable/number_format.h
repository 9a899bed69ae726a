#pragma once
// Number <-> text rules shared by the settings file and the size boxes, on every system. Text is
// always written with "." as the decimal point and read the same way, so a value reads back
// unchanged whatever the user's locale is.
#include <cstdint>
#include <string>
#include <string_view>

namespace runefold {

// The leading number of a text: optional blanks, an optional sign, digits with at most one ".".
// Text without a leading number gives 0 ("12.5pt" -> 12.5, "abc" -> 0).
double LeadingNumber(std::string_view text);

// Nearest integer, halves to the even neighbour (12.5 -> 12, 13.5 -> 14, -2.5 -> -2).
double RoundHalfEven(double value);

// Rounded halves-to-even and clamped into the target range; a NaN gives 0.
std::int32_t RoundToInt32(double value);
std::int16_t RoundToInt16(double value);

// Shortest text that reads back as the same number ("27.75"; large values are written in full).
std::string NumberString(double value);
std::string NumberString(float value);

// Text of a font size with at most four decimals and no trailing zeros ("27.75", "12").
std::string SizeString(double points);

}  // namespace runefold
