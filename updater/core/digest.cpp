#include "core/digest.h"

#include <openssl/evp.h>

namespace zarnx {

struct Digest::State {
  EVP_MD_CTX* context = nullptr;
  bool good = false;
  ~State() { EVP_MD_CTX_free(context); }
};

Digest::Digest() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  state_->good =
      state_->context && EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) == 1;
}

Digest::~Digest() = default;

void Digest::Update(std::span<const std::uint8_t> bytes) {
  if (state_->good && !bytes.empty())
    state_->good = EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) == 1;
}

std::optional<DigestValue> Digest::Finish() {
  DigestValue value{};
  unsigned int length = 0;
  if (!state_->good || EVP_DigestFinal_ex(state_->context, value.data(), &length) != 1 ||
      length != value.size()) {
    return std::nullopt;
  }
  state_->good = false;  // a context is finished once
  return value;
}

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
