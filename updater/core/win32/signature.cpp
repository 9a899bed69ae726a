// Signature checks through libgcrypt; random bytes and wiping through the system.
#include "core/signature.h"

#include <windows.h>
#include <bcrypt.h>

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

void RandomBytes(std::span<std::uint8_t> out) {
  if (out.empty()) return;
  ::BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                    BCRYPT_USE_SYSTEM_PREFERRED_RNG);
}

void Wipe(std::span<std::uint8_t> secret) { ::SecureZeroMemory(secret.data(), secret.size()); }

}  // namespace zarnx
