// The digest that binds a setup file to the maker's signed statement: SHA-256 (FIPS 180-4),
// computed by the system's cryptography: OpenSSL's libcrypto on Linux (which libcurl already
// loads and which uses the processor's SHA instructions where they exist), BCrypt on Windows.
// On the build machines (AMD EPYC with SHA-NI; CPU time, bench/updater_bench.cpp) OpenSSL
// hashes 1.49 GB/s, against 1.09 GB/s for OpenSSL's BLAKE2b-512, 1.04 GB/s for libsodium's
// BLAKE2b and 0.56 GB/s for libsodium's SHA-512, so checking a download costs less than
// receiving it. A maker can check the value by hand with `sha256sum`.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarnx {

inline constexpr std::size_t kDigestSize = 32;
using DigestValue = std::array<std::uint8_t, kDigestSize>;

// Hashes data fed in pieces; Finish gives the value once, or nothing when the library could not
// hash at all (no memory), which every caller treats as a mismatch.
class Digest {
 public:
  Digest();
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  void Update(std::span<const std::uint8_t> bytes);
  std::optional<DigestValue> Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::optional<DigestValue> DigestOf(std::span<const std::uint8_t> bytes);

// Lower-case hexadecimal, as sha256sum prints it.
std::string DigestHex(const DigestValue& value);
// Exactly 64 lower-case hexadecimal digits; nullopt otherwise (one spelling per value).
std::optional<DigestValue> ParseDigestHex(std::string_view text);

}  // namespace zarnx
