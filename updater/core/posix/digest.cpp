// SHA-256 through OpenSSL's libcrypto.
#include "core/digest.h"

#include <openssl/evp.h>

namespace zarnx {

// good records whether every OpenSSL call so far succeeded; once it is false, Update does nothing
// and Finish returns nullopt.
struct Digest::State {
  EVP_MD_CTX* context = nullptr;
  bool good = false;
  ~State() { EVP_MD_CTX_free(context); }
};

// A failed allocation or init leaves good false instead of throwing, so the failure only shows
// when Finish returns nullopt.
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

}  // namespace zarnx
