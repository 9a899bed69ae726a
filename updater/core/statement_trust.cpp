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

}  // namespace

StatementVerdict CheckStatementTrust(const Statement& statement, const StatementPolicy& policy) {
  const KeysSection& keys = statement.keys;
  const std::string keysMessage = KeysMessage(keys);
  std::vector<PublicKey> rootsSigned;
  for (const auto& line : keys.signatures) {
    if (Contains(policy.roots, line.key) && !Contains(rootsSigned, line.key) &&
        VerifyMessage(keysMessage, line))
      rootsSigned.push_back(line.key);
  }
  const auto threshold = static_cast<std::size_t>(std::max(policy.rootThreshold, 1));
  if (rootsSigned.size() < threshold) {
    return Refuse(TrustVerdict::NotSigned,
                  "The update's signed statement is not signed by enough of the root keys the "
                  "settings trust (" + std::to_string(rootsSigned.size()) + " of the " +
                      std::to_string(threshold) + " needed).");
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
  result.accepted = {keys.serial, release.serial, releaseDigest, fresh.signedAt};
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
