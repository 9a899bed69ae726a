#include "core/statement_trust.h"

#include <algorithm>

namespace zarnx {
namespace {

StatementVerdict Refuse(TrustVerdict verdict, std::string reason) {
  StatementVerdict result;
  result.verdict = verdict;
  result.reason = std::move(reason);
  return result;
}

bool Contains(const std::vector<PublicKey>& keys, const PublicKey& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Whether one of `signatures` verifies under a key the keys section lists for `role` and that
// has not expired at `now`.
bool SignedInRole(const KeysSection& keys, KeyRole role, std::int64_t now, const std::string& message,
                  const std::vector<ManifestSignature>& signatures) {
  return std::any_of(signatures.begin(), signatures.end(), [&](const ManifestSignature& line) {
    const bool endorsed = std::any_of(keys.keys.begin(), keys.keys.end(), [&](const RoleKey& key) {
      return key.role == role && key.key == line.key && now < key.expires;
    });
    return endorsed && VerifyMessage(message, line);
  });
}

// How many distinct keys of `keys` made a good signature of `message`.
std::size_t CountSigned(const std::vector<PublicKey>& keys, const std::string& message,
                        const std::vector<ManifestSignature>& signatures) {
  std::vector<PublicKey> seen;
  for (const auto& line : signatures) {
    if (Contains(keys, line.key) && !Contains(seen, line.key) && VerifyMessage(message, line))
      seen.push_back(line.key);
  }
  return seen.size();
}

struct RootSet {
  std::uint64_t serial = 1;
  std::vector<PublicKey> keys;
  std::size_t threshold = 1;
};

// From the root set trusted now along the statement's newer root sections; the newest set
// reached, or a refusal.
std::optional<StatementVerdict> WalkRoots(const KeysSection& keys, RootSet& trusted) {
  for (const RootSection& next : keys.roots) {
    if (next.serial <= trusted.serial) continue;  // history this updater has passed already
    const std::string message = RootMessage(next);
    const std::string name = "The update's new root keys (root serial " + std::to_string(next.serial) + ")";
    if (next.serial != trusted.serial + 1)
      return Refuse(TrustVerdict::NotSigned, name + " do not follow the root serial " +
                                                 std::to_string(trusted.serial) + " this updater trusts.");
    if (CountSigned(trusted.keys, message, next.signatures) < trusted.threshold)
      return Refuse(TrustVerdict::NotSigned,
                    name + " are not signed by enough of the root keys trusted until now.");
    if (CountSigned(next.keys, message, next.signatures) < static_cast<std::size_t>(next.threshold))
      return Refuse(TrustVerdict::NotSigned, name + " are not signed by enough of themselves.");
    trusted = {next.serial, next.keys, static_cast<std::size_t>(next.threshold)};
  }
  const std::uint64_t offered = keys.roots.empty() ? 1 : keys.roots.back().serial;
  if (offered < trusted.serial) {
    return Refuse(TrustVerdict::Outdated,
                  "The update site serves older root keys (root serial " + std::to_string(offered) +
                      ") than ones this updater already accepted (root serial " +
                      std::to_string(trusted.serial) + "): old files are being replayed.");
  }
  return std::nullopt;
}

}  // namespace

StatementVerdict CheckStatementTrust(const Statement& statement, const StatementPolicy& policy) {
  const KeysSection& keys = statement.keys;
  RootSet roots;
  if (policy.state.rootSerial >= 2 && !policy.state.roots.empty())
    roots = {policy.state.rootSerial, policy.state.roots,
             static_cast<std::size_t>(std::max(policy.state.rootThreshold, 1))};
  else
    roots = {1, policy.roots, static_cast<std::size_t>(std::max(policy.rootThreshold, 1))};
  if (auto refused = WalkRoots(keys, roots)) return *refused;
  const std::size_t rootsSigned = CountSigned(roots.keys, KeysMessage(keys), keys.signatures);
  if (rootsSigned < roots.threshold) {
    return Refuse(TrustVerdict::NotSigned,
                  "The update's signed statement is not signed by enough of the root keys this "
                  "updater trusts (" + std::to_string(rootsSigned) + " of the " +
                      std::to_string(roots.threshold) + " needed).");
  }
  if (keys.serial < policy.state.keysSerial) {
    return Refuse(TrustVerdict::Outdated,
                  "The update site serves older keys (keys serial " + std::to_string(keys.serial) +
                      ") than ones this updater already accepted (keys serial " +
                      std::to_string(policy.state.keysSerial) + "): old files are being replayed.");
  }
  // Recovery, once: the first time a newer root-signed keys section says so.
  TrustState base = policy.state;
  if (keys.resetSerials && keys.serial > policy.state.keysSerial) {
    base.releaseSerial = 0;
    base.releaseDigest.reset();
    base.signedAt = 0;
  }
  const std::int64_t now = std::max(policy.now, base.signedAt);

  if (!SignedInRole(keys, KeyRole::Release, now, ReleaseMessage(statement.release),
                    statement.release.signatures)) {
    return Refuse(TrustVerdict::NotSigned,
                  "The update's release is not signed by a release key the root keys endorse "
                  "(or that endorsement has expired or been withdrawn).");
  }
  const FreshnessSection& fresh = statement.freshness;
  if (!SignedInRole(keys, KeyRole::Freshness, now, FreshnessMessage(statement), fresh.signatures)) {
    return Refuse(TrustVerdict::NotSigned,
                  "The update's freshness signature is not made by a freshness key the root keys "
                  "endorse (or that endorsement has expired or been withdrawn).");
  }
  if (fresh.signedAt < base.signedAt) {
    return Refuse(TrustVerdict::Outdated,
                  "The update's signed statement was signed on " + FormatUtc(fresh.signedAt) +
                      " (UTC), before one this updater already accepted (" +
                      FormatUtc(base.signedAt) + "): old files are being replayed.");
  }
  const ReleaseSection& release = statement.release;
  const DigestValue releaseDigest = ReleaseDigest(release);
  if (release.serial < base.releaseSerial) {
    return Refuse(TrustVerdict::Outdated,
                  "The update site serves an older release (serial " + std::to_string(release.serial) +
                      ") than one this updater already accepted (serial " +
                      std::to_string(base.releaseSerial) + "): old files are being replayed.");
  }
  if (release.serial == base.releaseSerial && base.releaseDigest && *base.releaseDigest != releaseDigest) {
    return Refuse(TrustVerdict::Conflicting,
                  "The update site serves a release with serial " + std::to_string(release.serial) +
                      " that differs from the release of that serial this updater accepted before; "
                      "one serial names one release.");
  }
  const int maxDays = keys.maxExpiryDays > 0 ? keys.maxExpiryDays : kDefaultMaxExpiryDays;
  if (fresh.expires - fresh.signedAt > std::int64_t{maxDays} * 86400) {
    return Refuse(TrustVerdict::NotSigned,
                  "The update's signed statement is to be believed for longer than the " +
                      std::to_string(maxDays) + " days the root keys allow.");
  }
  if (now >= fresh.expires) {
    return Refuse(TrustVerdict::Expired,
                  "The update's signed statement expired on " + FormatUtc(fresh.expires) +
                      " (UTC): the update site has not been refreshed by its maker, or this "
                      "computer's clock is wrong.");
  }
  StatementVerdict result;
  result.verdict = TrustVerdict::Trusted;
  result.accepted = {keys.serial, release.serial, releaseDigest, fresh.signedAt, 0, {}, 0};
  if (roots.serial >= 2) {
    result.accepted.rootSerial = roots.serial;
    result.accepted.roots = roots.keys;
    result.accepted.rootThreshold = static_cast<int>(roots.threshold);
  }
  return result;
}

std::string CheckStatementCoversRecord(const ReleaseSection& release,
                                       std::span<const std::uint8_t> recordBytes,
                                       std::int64_t recordSetupSize) {
  const auto digest = DigestOf(recordBytes);
  if (!digest || *digest != release.recordDigest)
    return "The version file is not the one the maker's signed statement covers.";
  if (recordSetupSize != release.setupSize)
    return "The version file announces a setup size other than the signed one.";
  return {};
}

}  // namespace zarnx
