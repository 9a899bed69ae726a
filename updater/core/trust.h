// Whether a parsed manifest of the earlier kind (version 1, ZARNX_VERSION.txt.manifest) may be
// believed, and whether it covers the record beside it. The updater itself reads only the
// statement of core/statement_trust.h; zarnx-sign still makes and checks these for updaters of
// the earlier kind.
//
// Keys: the settings name one or more trusted public keys. A manifest counts as signed when at
// least one of its `sign` lines verifies under a trusted key, or under a key that a trusted key
// endorsed in the same manifest (one step only: an endorsed key cannot endorse further). That
// is how a maker moves to a new key without touching installed settings: the old key endorses
// the new one, manifests are signed with the new key and carry the endorsement, and once the
// settings that ship with new installs name the new key, the endorsement can be dropped. Lines
// by keys the updater does not know are ignored, so a manifest may be signed by old and new key
// side by side.
//
// Freshness: a manifest whose serial is below the highest one this updater accepted before is
// a replay (someone serves old files); one whose expiry time has passed is stale (someone keeps
// serving the last files for ever). Both are refused, each with its own verdict.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/manifest.h"

namespace zarnx {

struct TrustPolicy {
  std::vector<PublicKey> keys;
  std::uint64_t highestSerial = 0;  // 0: none accepted yet
  std::int64_t now = 0;             // seconds since 1970-01-01 UTC
};

enum class TrustVerdict {
  Trusted,
  NotSigned,  // no signature by a trusted (or endorsed) key
  Outdated,   // serial below the highest accepted
  Expired,    // its expiry time has passed
  Conflicting,  // the serial of a release accepted before, but another release
};

struct TrustResult {
  TrustVerdict verdict = TrustVerdict::NotSigned;
  std::string reason;  // a sentence for the user unless Trusted
};

TrustResult CheckManifestTrust(const Manifest& manifest, const TrustPolicy& policy);

// Empty when the manifest covers exactly these record bytes and the record announces the size
// the manifest signs; otherwise a sentence saying which part differs.
std::string CheckManifestCoversRecord(const ManifestBody& body,
                                      std::span<const std::uint8_t> recordBytes,
                                      std::int64_t recordSetupSize);

}  // namespace zarnx
