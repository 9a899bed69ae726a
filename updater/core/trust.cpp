#include "core/trust.h"

#include <algorithm>

namespace zarnx {
namespace {

bool Contains(const std::vector<PublicKey>& keys, const PublicKey& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

TrustResult CheckManifestTrust(const Manifest& manifest, const TrustPolicy& policy) {
  std::vector<PublicKey> accepted = policy.keys;
  for (const auto& endorsement : manifest.endorsements) {
    if (Contains(policy.keys, endorsement.by) && VerifyEndorsement(endorsement))
      accepted.push_back(endorsement.key);
  }
  const bool signedByTrusted =
      std::any_of(manifest.signatures.begin(), manifest.signatures.end(), [&](const auto& line) {
        return Contains(accepted, line.key) && VerifyManifestSignature(manifest.body, line);
      });

  TrustResult result;
  if (!signedByTrusted) {
    result.verdict = TrustVerdict::NotSigned;
    result.reason = "The update's signed statement is not signed by a key the settings trust.";
    return result;
  }
  if (manifest.body.serial < policy.highestSerial) {
    result.verdict = TrustVerdict::Outdated;
    result.reason = "The update site serves an older signed statement (serial " +
                    std::to_string(manifest.body.serial) + ") than one this updater already " +
                    "accepted (serial " + std::to_string(policy.highestSerial) +
                    "): old files are being replayed.";
    return result;
  }
  if (policy.now >= manifest.body.expires) {
    result.verdict = TrustVerdict::Expired;
    result.reason = "The update's signed statement expired on " +
                    FormatUtc(manifest.body.expires) +
                    " (UTC): the update site has not been refreshed by its maker, or this "
                    "computer's clock is wrong.";
    return result;
  }
  result.verdict = TrustVerdict::Trusted;
  return result;
}

std::string CheckManifestCoversRecord(const ManifestBody& body,
                                      std::span<const std::uint8_t> recordBytes,
                                      std::int64_t recordSetupSize) {
  const auto digest = DigestOf(recordBytes);
  if (!digest || *digest != body.recordDigest)
    return "The version file is not the one the maker's signed statement covers.";
  if (recordSetupSize != body.setupSize)
    return "The version file announces a setup size other than the signed one.";
  return {};
}

}  // namespace zarnx
