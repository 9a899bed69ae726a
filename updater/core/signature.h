// Ed25519 signatures (RFC 8032) over the maker's signed update statement, base64 text, random
// bytes and wiping secrets. On Linux the cryptography is libsodium's; on Windows signatures are
// made and checked with libgcrypt and random bytes come from the system.
//
// The statement is small, so it is signed as a whole (pure Ed25519, no prehash). Keys and
// signatures travel as standard base64 text. The secret key never leaves the maker's key file.
// The libraries' own headers stay inside their sources: the sizes below are pinned to its
// constants there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarnx {

inline constexpr std::size_t kPublicKeySize = 32;
inline constexpr std::size_t kSecretKeySize = 64;
inline constexpr std::size_t kSignatureSize = 64;

using PublicKey = std::array<std::uint8_t, kPublicKeySize>;
using SecretKey = std::array<std::uint8_t, kSecretKeySize>;
using Signature = std::array<std::uint8_t, kSignatureSize>;

// Initialises the crypto library once; false when the library cannot run (no usable random source).
bool InitCrypto();

// Standard base64 with padding, as zarnx-sign prints it.
std::string Base64(std::span<const std::uint8_t> bytes);
// Exactly out.size() bytes from canonical base64 text (no blanks, padding as Base64 writes it).
bool DecodeBase64(std::string_view text, std::span<std::uint8_t> out);

std::optional<PublicKey> ParsePublicKey(std::string_view base64);
std::string FormatPublicKey(const PublicKey& key);
std::optional<Signature> ParseSignature(std::span<const std::uint8_t> bytes);

bool VerifyBytes(std::span<const std::uint8_t> bytes, const Signature& signature,
                 const PublicKey& key);
Signature SignBytes(std::span<const std::uint8_t> bytes, const SecretKey& key);

struct KeyPair {
  PublicKey publicKey{};
  SecretKey secretKey{};
};
KeyPair GenerateKeyPair();
// The public half of a secret key (libsodium keeps it in the secret key's second half).
PublicKey PublicKeyOf(const SecretKey& key);

void RandomBytes(std::span<std::uint8_t> out);
// Overwrites secret material in a way the compiler cannot leave out.
void Wipe(std::span<std::uint8_t> secret);

}  // namespace zarnx
