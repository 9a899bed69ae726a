// SHA-256 through Windows' own cryptography (BCrypt).
#include "core/digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

namespace zarnx {

// Owns the provider, the hash and the hash's working memory; good turns false at the first failing
// call, after which Update does nothing and Finish returns nullopt.
struct Digest::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  std::vector<UCHAR> object;
  bool good = false;
  ~State() {
    // The hash is destroyed before its provider is closed, and before the object buffer it works
    // in is freed with the members.
    if (hash) ::BCryptDestroyHash(hash);
    if (algorithm) ::BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

namespace {
bool Ok(NTSTATUS status) { return status >= 0; }
}  // namespace

Digest::Digest() : state_(std::make_unique<State>()) {
  State& s = *state_;
  if (!Ok(::BCryptOpenAlgorithmProvider(&s.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return;
  DWORD objectSize = 0;
  ULONG got = 0;
  if (!Ok(::BCryptGetProperty(s.algorithm, BCRYPT_OBJECT_LENGTH,
                              reinterpret_cast<PUCHAR>(&objectSize), sizeof objectSize, &got, 0)))
    return;
  // Sized by the provider's BCRYPT_OBJECT_LENGTH and handed to BCryptCreateHash, so the buffer
  // must live as long as the hash.
  s.object.resize(objectSize);
  s.good = Ok(::BCryptCreateHash(s.algorithm, &s.hash, s.object.data(),
                                 static_cast<ULONG>(s.object.size()), nullptr, 0, 0));
}

Digest::~Digest() = default;

void Digest::Update(std::span<const std::uint8_t> bytes) {
  // BCrypt takes ULONG lengths: feed very large spans in pieces.
  while (state_->good && !bytes.empty()) {
    // Each piece fits a ULONG; a span of 0x60000000 bytes is hashed as 0x40000000 bytes, then
    // 0x20000000.
    const std::size_t piece = bytes.size() < 0x40000000u ? bytes.size() : 0x40000000u;
    state_->good = Ok(::BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes.data()),
                                       static_cast<ULONG>(piece), 0));
    bytes = bytes.subspan(piece);
  }
}

std::optional<DigestValue> Digest::Finish() {
  DigestValue value{};
  if (!state_->good ||
      !Ok(::BCryptFinishHash(state_->hash, value.data(), static_cast<ULONG>(value.size()), 0)))
    return std::nullopt;
  state_->good = false;  // a hash is finished once
  return value;
}

}  // namespace zarnx
