// The maker's signed update statement, ZARNX_VERSION.txt.statement, beside the 264-byte record
// (whose layout stays as it is). Three sections, each signed by the keys of its own role:
//
//   ZarnX update statement 2
//   keys-serial 3                                   | keys: signed offline by root keys
//   key release <public key> <expires UTC>          |   (the settings' PublicKey=), which
//   key freshness <public key> <expires UTC>        |   say which keys may sign what and
//   max-expiry-days 30             (optional)       |   until when
//   reset-serials                  (optional)       |
//   root-sign <root key> <signature>  (1 or more)   |
//   release-serial 7                                | release: what is installed, signed by
//   record-sha256 <64 hex digits>                   |   a release key
//   setup-size 5000                                 |
//   setup-sha256 <64 hex digits>                    |
//   release-sign <key> <signature>    (1 or more)   |
//   signed 2026-12-14T01:00:00Z                     | freshness: how long the two sections
//   expires 2026-12-21T01:00:00Z                    |   above may be believed, signed by a
//   fresh-sign <key> <signature>      (1 or more)   |   freshness key (the only online one)
//
// What each role signs is its section's lines, after a line naming the role ("ZarnX keys 2",
// "ZarnX release 2", "ZarnX freshness 2"), so a signature made for one role can never pass
// for another. The freshness signature also covers the SHA-256 of the keys and release
// messages: a freshness key can only say how long exactly this release, under exactly these
// keys, may be believed; it can never point the updater at another file.
//
// Every line ends with a line feed; keys and signatures are base64, times UTC. The text has one
// spelling: anything else (order, blanks, carriage returns, upper-case hex) is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/digest.h"
#include "core/manifest.h"
#include "core/signature.h"

namespace zarnx {

inline constexpr char kStatementSuffix[] = ".statement";
inline constexpr std::size_t kMaxStatementSize = 16 * 1024;
inline constexpr std::size_t kMaxStatementKeys = 16;
inline constexpr std::size_t kMaxSectionSignatures = 8;
// How long a freshness signature may be believed unless the root keys allow longer
// (max-expiry-days), and the most they may allow.
inline constexpr int kDefaultMaxExpiryDays = 30;
inline constexpr int kLongestMaxExpiryDays = 366;

enum class KeyRole { Release, Freshness };
const char* RoleName(KeyRole role);

struct RoleKey {
  KeyRole role = KeyRole::Release;
  PublicKey key{};
  std::int64_t expires = 0;  // the endorsement counts for nothing from this time on
};

struct KeysSection {
  std::uint64_t serial = 0;
  std::vector<RoleKey> keys;
  int maxExpiryDays = 0;      // 0: not said, kDefaultMaxExpiryDays holds
  bool resetSerials = false;  // recovery: forget the release serial and signing time seen so far
  std::vector<ManifestSignature> signatures;
};

struct ReleaseSection {
  std::uint64_t serial = 0;
  DigestValue recordDigest{};
  std::int64_t setupSize = 0;
  DigestValue setupDigest{};
  std::vector<ManifestSignature> signatures;
};

struct FreshnessSection {
  std::int64_t signedAt = 0;
  std::int64_t expires = 0;
  std::vector<ManifestSignature> signatures;
};

struct Statement {
  KeysSection keys;
  ReleaseSection release;
  FreshnessSection freshness;
};

// The bytes each role signs.
std::string KeysMessage(const KeysSection& keys);
std::string ReleaseMessage(const ReleaseSection& release);
std::string FreshnessMessage(const Statement& statement);
// SHA-256 of the release message: what "the same release" means when serials are equal.
DigestValue ReleaseDigest(const ReleaseSection& release);

std::string FormatStatement(const Statement& statement);
// Each section as it stands in the file, signatures included; the tool keeps the root's
// keys section in a file of its own until a statement takes it in.
std::string FormatKeysSection(const KeysSection& keys);

struct StatementParse {
  std::optional<Statement> statement;
  std::string error;  // one sentence when the text is refused
};
StatementParse ParseStatement(std::string_view text);
// A keys section alone (the lines FormatKeysSection writes, after the statement's first line).
std::optional<KeysSection> ParseKeysSection(std::string_view text, std::string* error = nullptr);

ManifestSignature SignMessage(std::string_view message, const SecretKey& key);
bool VerifyMessage(std::string_view message, const ManifestSignature& signature);

}  // namespace zarnx
