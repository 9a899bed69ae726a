#include "core/signature.h"

#include <sodium.h>

#include <algorithm>

namespace zarnx {

static_assert(kPublicKeySize == crypto_sign_PUBLICKEYBYTES);
static_assert(kSecretKeySize == crypto_sign_SECRETKEYBYTES);
static_assert(kSignatureSize == crypto_sign_BYTES);

bool InitCrypto() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string Base64(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};  // libsodium's pointers must not be null
  InitCrypto();
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.find('\0'));
  return text;
}

bool DecodeBase64(std::string_view text, std::span<std::uint8_t> out) {
  if (out.empty()) return text.empty();
  if (!InitCrypto()) return false;
  // The exact length of the canonical text for out.size() bytes: anything else is refused
  // before libsodium sees it.
  if (text.size() + 1 != sodium_base64_ENCODED_LEN(out.size(), sodium_base64_VARIANT_ORIGINAL))
    return false;
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != out.size() || end != text.data() + text.size()) {
    return false;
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

std::optional<Signature> ParseSignature(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kSignatureSize) return std::nullopt;
  Signature signature{};
  std::copy(bytes.begin(), bytes.end(), signature.begin());
  return signature;
}

bool VerifyBytes(std::span<const std::uint8_t> bytes, const Signature& signature,
                 const PublicKey& key) {
  if (!InitCrypto()) return false;
  return crypto_sign_verify_detached(signature.data(), bytes.data(), bytes.size(), key.data()) ==
         0;
}

Signature SignBytes(std::span<const std::uint8_t> bytes, const SecretKey& key) {
  InitCrypto();
  Signature signature{};
  crypto_sign_detached(signature.data(), nullptr, bytes.data(), bytes.size(), key.data());
  return signature;
}

KeyPair GenerateKeyPair() {
  InitCrypto();
  KeyPair pair;
  crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.data());
  return pair;
}

PublicKey PublicKeyOf(const SecretKey& key) {
  PublicKey out{};
  crypto_sign_ed25519_sk_to_pk(out.data(), key.data());
  return out;
}

void RandomBytes(std::span<std::uint8_t> out) {
  InitCrypto();
  randombytes_buf(out.data(), out.size());
}

void Wipe(std::span<std::uint8_t> secret) { sodium_memzero(secret.data(), secret.size()); }

}  // namespace zarnx
