/*
 * Implements standard padded base64 in both directions and turns text or raw bytes into fixed-size
 * keys and signatures. DecodeBase64 accepts one spelling per byte string: it fixes the text length
 * from the output size, allows '=' only where Base64 would write it, and finally re-encodes its
 * result and compares that with the input.
 */
#include "core/signature.h"

#include <algorithm>

namespace zarnx {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for anything outside the alphabet, '=' included; the decoder deals with padding before
// asking.
int DigitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64(std::span<const std::uint8_t> bytes) {
  std::string text;
  // Four characters per started group of three bytes: a 32-byte key takes (34 / 3) * 4 = 44
  // characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t left = bytes.size() - at;
    const std::uint32_t group = std::uint32_t{bytes[at]} << 16 |
                                (left > 1 ? std::uint32_t{bytes[at + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{bytes[at + 2]} : 0);
    text.push_back(kAlphabet[group >> 18 & 63]);
    text.push_back(kAlphabet[group >> 12 & 63]);
    // A last group of one byte ends in "==", of two bytes in one '=': 32 bytes leave two in the
    // last group, so a key's text ends with a single '='.
    text.push_back(left > 1 ? kAlphabet[group >> 6 & 63] : '=');
    text.push_back(left > 2 ? kAlphabet[group & 63] : '=');
  }
  return text;
}

bool DecodeBase64(std::string_view text, std::span<std::uint8_t> out) {
  // The exact length of the canonical text for out.size() bytes: anything else is refused.
  if (text.size() != (out.size() + 2) / 3 * 4) return false;
  // Padding only where the last group falls short: two '=' for one byte, one for two bytes.
  const std::size_t padding = out.size() % 3 == 0 ? 0 : 3 - out.size() % 3;
  std::size_t written = 0;
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = text[at + i];
      if (last && i >= 4 - padding) {
        if (c != '=') return false;
        // A padding place still shifts in six zero bits, so the real bytes stay at bits 23 to 16
        // and 15 to 8 of the group.
        group <<= 6;
        continue;
      }
      const int digit = DigitValue(c);
      if (digit < 0) return false;
      group = group << 6 | static_cast<std::uint32_t>(digit);
    }
    // Stops at out.size(), dropping the bytes that only padding produced; on a false return out
    // may already hold part of the decoded bytes.
    for (int shift = 16; shift >= 0 && written < out.size(); shift -= 8)
      out[written++] = static_cast<std::uint8_t>(group >> shift);
  }
  // One spelling per value: base64 leaves spare bits in the last digit, which must be zero.
  return Base64(std::span<const std::uint8_t>(out.data(), out.size())) == text;
}

std::optional<PublicKey> ParsePublicKey(std::string_view base64) {
  PublicKey key{};
  if (!DecodeBase64(base64, key)) return std::nullopt;
  return key;
}

std::string FormatPublicKey(const PublicKey& key) { return Base64(key); }

// Signatures arrive here as raw bytes rather than text and must be exactly 64 long.
std::optional<Signature> ParseSignature(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kSignatureSize) return std::nullopt;
  Signature signature{};
  std::copy(bytes.begin(), bytes.end(), signature.begin());
  return signature;
}

}  // namespace zarnx
