#include "core/digest.h"

namespace zarnx {

std::optional<DigestValue> DigestOf(std::span<const std::uint8_t> bytes) {
  Digest digest;
  digest.Update(bytes);
  return digest.Finish();
}

std::string DigestHex(const DigestValue& value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(value.size() * 2);
  for (const std::uint8_t byte : value) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 15]);
  }
  return text;
}

std::optional<DigestValue> ParseDigestHex(std::string_view text) {
  if (text.size() != kDigestSize * 2) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  DigestValue value{};
  for (std::size_t i = 0; i < value.size(); ++i) {
    const int high = nibble(text[2 * i]);
    const int low = nibble(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    value[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return value;
}

}  // namespace zarnx
