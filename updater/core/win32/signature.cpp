// Signature checks through libgcrypt; random bytes and wiping through the system.
#include "core/signature.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <climits>

#include <gcrypt.h>

namespace zarnx {

bool InitCrypto() {
  static const bool ready = [] {
    if (!gcry_check_version(GCRYPT_VERSION)) return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  return ready;
}

bool VerifyBytes(std::span<const std::uint8_t> bytes, const Signature& signature,
                 const PublicKey& key) {
  if (!InitCrypto() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
  gcry_sexp_t keyExp = nullptr;
  gcry_sexp_t signatureExp = nullptr;
  gcry_sexp_t dataExp = nullptr;
  bool good =
      gcry_sexp_build(&keyExp, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                      static_cast<int>(key.size()), key.data()) == 0 &&
      gcry_sexp_build(&signatureExp, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32,
                      signature.data(), 32, signature.data() + 32) == 0 &&
      gcry_sexp_build(&dataExp, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                      static_cast<int>(bytes.size()), bytes.data()) == 0;
  good = good && gcry_pk_verify(signatureExp, dataExp, keyExp) == 0;
  gcry_sexp_release(keyExp);
  gcry_sexp_release(signatureExp);
  gcry_sexp_release(dataExp);
  return good;
}

namespace {

// The bytes of one named value of an S-expression, exactly `out.size()` of them.
bool TokenBytes(gcry_sexp_t expression, const char* name, std::span<std::uint8_t> out) {
  gcry_sexp_t token = gcry_sexp_find_token(expression, name, 0);
  if (!token) return false;
  std::size_t length = 0;
  const char* data = gcry_sexp_nth_data(token, 1, &length);
  const bool good = data && length == out.size();
  if (good) std::copy(data, data + length, out.begin());
  gcry_sexp_release(token);
  return good;
}

}  // namespace

// The secret key is laid out as libsodium does it: the 32-byte seed, then the public key.
PublicKey PublicKeyOf(const SecretKey& key) {
  PublicKey out{};
  std::copy(key.begin() + 32, key.end(), out.begin());
  return out;
}

Signature SignBytes(std::span<const std::uint8_t> bytes, const SecretKey& key) {
  Signature signature{};
  if (!InitCrypto() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return signature;
  gcry_sexp_t keyExp = nullptr;
  gcry_sexp_t dataExp = nullptr;
  gcry_sexp_t signed_ = nullptr;
  if (gcry_sexp_build(&keyExp, nullptr,
                      "(private-key (ecc (curve Ed25519) (flags eddsa) (q %b) (d %b)))", 32,
                      key.data() + 32, 32, key.data()) == 0 &&
      gcry_sexp_build(&dataExp, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                      static_cast<int>(bytes.size()), bytes.data()) == 0 &&
      gcry_pk_sign(&signed_, dataExp, keyExp) == 0) {
    TokenBytes(signed_, "r", std::span<std::uint8_t>(signature.data(), 32));
    TokenBytes(signed_, "s", std::span<std::uint8_t>(signature.data() + 32, 32));
  }
  gcry_sexp_release(keyExp);
  gcry_sexp_release(dataExp);
  gcry_sexp_release(signed_);
  return signature;
}

KeyPair GenerateKeyPair() {
  KeyPair pair;
  if (!InitCrypto()) return pair;
  gcry_sexp_t parameters = nullptr;
  gcry_sexp_t key = nullptr;
  if (gcry_sexp_build(&parameters, nullptr, "(genkey (ecc (curve Ed25519) (flags eddsa)))") == 0 &&
      gcry_pk_genkey(&key, parameters) == 0) {
    TokenBytes(key, "q", pair.publicKey);
    TokenBytes(key, "d", std::span<std::uint8_t>(pair.secretKey.data(), 32));
    std::copy(pair.publicKey.begin(), pair.publicKey.end(), pair.secretKey.begin() + 32);
  }
  gcry_sexp_release(parameters);
  gcry_sexp_release(key);
  return pair;
}

void RandomBytes(std::span<std::uint8_t> out) {
  if (out.empty()) return;
  ::BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                    BCRYPT_USE_SYSTEM_PREFERRED_RNG);
}

void Wipe(std::span<std::uint8_t> secret) { ::SecureZeroMemory(secret.data(), secret.size()); }

}  // namespace zarnx
