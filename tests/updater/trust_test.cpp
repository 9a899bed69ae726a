// Which signed statements the updater believes: keys, endorsements, serials and expiry.
#include <gtest/gtest.h>

#include "core/trust.h"
#include "update_site.h"

namespace zarnx {
namespace {

// Four independent key pairs, made anew for every Keys object; each case puts only some public
// halves in the trusted list, so the rest act as unknown signers.
struct Keys {
  KeyPair maker = GenerateKeyPair();
  KeyPair second = GenerateKeyPair();
  KeyPair successor = GenerateKeyPair();
  KeyPair stranger = GenerateKeyPair();
};

// Every body field gets a fixed value, so signatures in each case cover the same body; only the
// serial and the expiry time differ between calls.
Manifest ManifestAt(std::uint64_t serial, std::int64_t expires) {
  Manifest manifest;
  manifest.body.serial = serial;
  manifest.body.expires = expires;
  manifest.body.recordDigest = *DigestOf(test::Bytes("record"));
  manifest.body.setupSize = 10;
  manifest.body.setupDigest = *DigestOf(test::Bytes("setup"));
  return manifest;
}

TEST(Trust, KeysEndorsementsSerialsAndExpiry) {
  const Keys k;
  // A fixed clock passed to the check, so each expiry in the table is stated relative to it rather
  // than to the machine's time.
  const std::int64_t now = 1'800'000'000;
  struct Case {
    const char* what;
    std::vector<PublicKey> trusted;
    std::vector<const KeyPair*> signers;
    std::vector<std::pair<const KeyPair*, const KeyPair*>> endorsements;  // (key, by)
    std::uint64_t serial;
    std::uint64_t highest;
    std::int64_t expires;
    TrustVerdict verdict;
  };
  const Case cases[] = {
      {"maker's key", {k.maker.publicKey}, {&k.maker}, {}, 5, 0, now + 60, TrustVerdict::Trusted},
      {"a stranger's key", {k.maker.publicKey}, {&k.stranger}, {}, 5, 0, now + 60, TrustVerdict::NotSigned},
      {"second of two trusted keys", {k.maker.publicKey, k.second.publicKey}, {&k.second}, {}, 5, 0,
       now + 60, TrustVerdict::Trusted},
      {"stranger and maker side by side", {k.maker.publicKey}, {&k.stranger, &k.maker}, {}, 5, 0,
       now + 60, TrustVerdict::Trusted},
      {"successor endorsed by the maker", {k.maker.publicKey}, {&k.successor},
       {{&k.successor, &k.maker}}, 5, 0, now + 60, TrustVerdict::Trusted},
      {"successor endorsed by a stranger", {k.maker.publicKey}, {&k.successor},
       {{&k.successor, &k.stranger}}, 5, 0, now + 60, TrustVerdict::NotSigned},
      {"endorsements do not chain", {k.maker.publicKey}, {&k.stranger},
       {{&k.successor, &k.maker}, {&k.stranger, &k.successor}}, 5, 0, now + 60, TrustVerdict::NotSigned},
      {"no trusted keys at all", {}, {&k.maker}, {}, 5, 0, now + 60, TrustVerdict::NotSigned},
      {"serial equal to the highest", {k.maker.publicKey}, {&k.maker}, {}, 5, 5, now + 60, TrustVerdict::Trusted},
      {"serial below the highest", {k.maker.publicKey}, {&k.maker}, {}, 4, 5, now + 60, TrustVerdict::Outdated},
      {"expired a second ago", {k.maker.publicKey}, {&k.maker}, {}, 5, 0, now - 1, TrustVerdict::Expired},
      {"expires this second", {k.maker.publicKey}, {&k.maker}, {}, 5, 0, now, TrustVerdict::Expired},
      {"a stranger's replay stays unsigned", {k.maker.publicKey}, {&k.stranger}, {}, 1, 5, now - 1,
       TrustVerdict::NotSigned},
  };
  // Each case builds its manifest from scratch: first the endorsements, each vouching for `key`
  // with the secret half of `by`, then one signature per signer over the body.
  for (const auto& c : cases) {
    Manifest manifest = ManifestAt(c.serial, c.expires);
    for (const auto& [key, by] : c.endorsements)
      manifest.endorsements.push_back(Endorse(key->publicKey, by->secretKey));
    for (const KeyPair* signer : c.signers)
      manifest.signatures.push_back(SignManifestBody(manifest.body, signer->secretKey));
    // The check gets the trusted keys, the highest serial already seen and the time. By the table,
    // expiry is exclusive: expires equal to now (1,800,000,000) is already Expired. A serial equal
    // to the highest passes while a lower one is Outdated, and the stranger's replay shows that a
    // missing trusted signature is reported ahead of serial and expiry.
    const TrustResult result = CheckManifestTrust(manifest, {c.trusted, c.highest, now});
    EXPECT_EQ(result.verdict, c.verdict) << c.what << ": " << result.reason;
    // A reason is given exactly when the verdict is not Trusted.
    EXPECT_EQ(result.reason.empty(), c.verdict == TrustVerdict::Trusted) << c.what;
  }
}

TEST(Trust, ASignatureLineNamingATrustedKeyMustStillVerify) {
  const Keys k;
  Manifest manifest = ManifestAt(5, 2'000'000'000);
  ManifestSignature forged = SignManifestBody(manifest.body, k.stranger.secretKey);
  // The key field is rewritten after signing, so the line names a trusted key while its signature
  // came from the stranger's secret key, and it must be rejected.
  forged.key = k.maker.publicKey;  // claims to be the maker
  manifest.signatures.push_back(forged);
  EXPECT_EQ(CheckManifestTrust(manifest, {{k.maker.publicKey}, 0, 1}).verdict, TrustVerdict::NotSigned);
}

TEST(Trust, StatementCoversExactlyItsRecord) {
  const auto record = EncodeVersionRecord(MakeVersionRecord(2.0f, "https://h/s.exe", 10));
  // The expiry of 0 plays no part here: the coverage check takes only the body, the record bytes
  // and the setup size.
  Manifest manifest = ManifestAt(1, 0);
  manifest.body.recordDigest = *DigestOf(record);
  // An empty string means covered; 11 differs from the body's setupSize of 10, so the next call
  // must return a reason.
  EXPECT_EQ(CheckManifestCoversRecord(manifest.body, record, 10), "");
  EXPECT_NE(CheckManifestCoversRecord(manifest.body, record, 11), "");
  auto other = record;
  other[0] ^= 1;  // another version number
  EXPECT_NE(CheckManifestCoversRecord(manifest.body, other, 10), "");
}

}  // namespace
}  // namespace zarnx
