// The maker's signed update statement, ZARNX_VERSION.txt.statement, beside the 264-byte record
// (whose layout stays as it is). Three sections, each signed by the keys of its own role:
//
//   ZarnX update statement 2
//   root-serial 2                   (optional,      | root keys that replaced the settings'
//   root-threshold 1                 repeated with  |   (serial 1), each set signed by enough
//   root-key <public key>  (1 to 8)  serials 3, 4…) |   keys of the set before it and of its
//   rotate-sign <key> <signature>    (1 to 16)      |   own
//   keys-serial 3                                   | keys: signed offline by root keys
//   key release <public key> <expires UTC>          |   (the newest set above), which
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
// What each role signs is its section's lines, after a line naming the role ("ZarnX root 2",
// "ZarnX keys 2",
// "ZarnX release 2", "ZarnX freshness 2"), so a signature made for one role can never pass
// for another. The freshness signature also covers the SHA-256 of the keys and release
// messages (and of the root sections' messages before them): a freshness key can only say how long exactly this release, under exactly these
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
// Root key sets a statement may carry (each replacement of the root keys adds one) and keys
// in one set.
inline constexpr std::size_t kMaxRootSections = 8;
inline constexpr std::size_t kMaxRootKeys = 8;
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

// A set of root keys that replaces the set before it: the settings' keys are root serial 1,
// the first replacement 2, and so on.
struct RootSection {
  std::uint64_t serial = 0;
  int threshold = 1;  // how many of these keys must sign the next set and the keys section
  std::vector<PublicKey> keys;
  std::vector<ManifestSignature> signatures;  // by keys of the set before and of this one
};

struct KeysSection {
  // The root keys' history, oldest first: a statement carries it so that any updater, however
  // old its trusted root keys, can walk from them to the set that signed this section.
  std::vector<RootSection> roots;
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
std::string RootMessage(const RootSection& root);
std::string KeysMessage(const KeysSection& keys);
std::string ReleaseMessage(const ReleaseSection& release);
std::string FreshnessMessage(const Statement& statement);
// SHA-256 of the release message: what "the same release" means when serials are equal.
DigestValue ReleaseDigest(const ReleaseSection& release);

std::string FormatStatement(const Statement& statement);
// The root sections and the keys section as they stand in the file, signatures included; the
// tool keeps them in a file of their own until a statement takes them in.
std::string FormatKeysSection(const KeysSection& keys);

struct StatementParse {
  std::optional<Statement> statement;
  std::string error;  // one sentence when the text is refused
};
StatementParse ParseStatement(std::string_view text);
// The lines FormatKeysSection writes (the statement's, after its first line, up to the release).
std::optional<KeysSection> ParseKeysSection(std::string_view text, std::string* error = nullptr);

ManifestSignature SignMessage(std::string_view message, const SecretKey& key);
bool VerifyMessage(std::string_view message, const ManifestSignature& signature);

}  // namespace zarnx
