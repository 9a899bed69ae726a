// Signatures, random bytes and wiping through libsodium.
#include "core/signature.h"

#include <sodium.h>

namespace zarnx {

static_assert(kPublicKeySize == crypto_sign_PUBLICKEYBYTES);
static_assert(kSecretKeySize == crypto_sign_SECRETKEYBYTES);
static_assert(kSignatureSize == crypto_sign_BYTES);

bool InitCrypto() {
  static const bool ready = sodium_init() >= 0;
  return ready;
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
