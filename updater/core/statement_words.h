#pragma once
// The small readers that both signed formats (the statement with roles and the earlier kind) use
// for their "key value" lines; one definition so the two cannot drift apart in what they accept.

#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace zarnx::statement_words {

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A decimal number without sign or leading zeros, within [1, max].
template <typename Int>
std::optional<Int> ParseCount(std::string_view text, Int max) {
  if (text.empty() || text.size() > 19 || text.front() == '0') return std::nullopt;
  Int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > max)
    return std::nullopt;
  return value;
}

// Splits "word rest" at the first blank; the word alone when there is none.
inline std::pair<std::string_view, std::string_view> SplitWord(std::string_view line) {
  const auto blank = line.find(' ');
  if (blank == std::string_view::npos) return {line, {}};
  return {line.substr(0, blank), line.substr(blank + 1)};
}

}  // namespace zarnx::statement_words
