// Whether a signed statement (core/statement.h) may be believed, given the root keys the
// settings trust and what this updater has accepted before.
//
// Root keys: the settings' keys (root serial 1) until this updater accepts a statement that
// carries newer root sets; each set counts when enough distinct keys of the set trusted before
// it (its threshold) and enough of its own keys signed it, and then replaces the one before
// it: the updater remembers the newest set and from then on believes only it, whatever the
// settings say, and refuses a statement whose newest root set is older (a replay).
//
// Keys: the keys section counts when at least the threshold of distinct keys of the newest
// root set signed it. Only keys it lists, each for its role and until its expiry, may sign the
// release (role release) and the freshness section (role freshness). A key left out of a newer
// keys section is revoked: the updater remembers the highest keys serial it accepted and
// refuses older keys sections, so the revoked key's old endorsement cannot be replayed.
//
// Time: the updater remembers the newest signing time it accepted and refuses a statement
// signed before it, whatever the computer's clock says; its clock counts as at least that time
// (a clock set back cannot revive an expired statement or key). A statement may be believed
// for at most 30 days from its signing (max-expiry-days in the keys section may allow up to a
// year): for an updater that never saw a statement, that is how far back a replay can reach.
//
// Serials: a release serial below the highest accepted is a replay; an equal one must come
// with exactly the same release. A keys section with a higher keys serial and "reset-serials"
// (signed by the root, offline) lets the maker start the release serial and signing time over
// when one went too high.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/statement.h"
#include "core/trust.h"

namespace zarnx {

// What an updater remembers of the statements it accepted (the settings file's [State]).
struct TrustState {
  std::uint64_t keysSerial = 0;
  std::uint64_t releaseSerial = 0;
  std::optional<DigestValue> releaseDigest;
  std::int64_t signedAt = 0;
  // The newest root keys accepted, when they replaced the settings' (root serial 2 and up).
  std::uint64_t rootSerial = 0;
  std::vector<PublicKey> roots;
  int rootThreshold = 0;
};

struct StatementPolicy {
  std::vector<PublicKey> roots;  // the settings' (root serial 1); the state's set wins when it has one
  int rootThreshold = 1;
  TrustState state;
  std::int64_t now = 0;  // the computer's clock, seconds since 1970-01-01 UTC
};

struct StatementVerdict {
  TrustVerdict verdict = TrustVerdict::NotSigned;
  std::string reason;    // a sentence for the user unless Trusted
  TrustState accepted;   // what to remember from now on, when Trusted
};

StatementVerdict CheckStatementTrust(const Statement& statement, const StatementPolicy& policy);

// Empty when the statement covers exactly these record bytes and the record announces the size
// it signs; otherwise a sentence saying which part differs.
std::string CheckStatementCoversRecord(const ReleaseSection& release,
                                       std::span<const std::uint8_t> recordBytes,
                                       std::int64_t recordSetupSize);

}  // namespace zarnx
