// Which signed statements the updater believes: root keys and their threshold, roles and their
// expiry, revocation by newer keys, serials, signing times, the computer's clock, recovery.
#include <gtest/gtest.h>

#include <functional>

#include "core/statement_trust.h"
#include "update_site.h"

namespace zarnx {
namespace {

// A fixed current time in seconds, so results do not depend on the machine's clock.
constexpr std::int64_t kNow = 1'800'000'000;
// Seconds in a day.
constexpr std::int64_t kDay = 86400;

// Fresh key pairs for each role. stranger is never endorsed, and root2 takes part only where a
// case names it.
struct RoleKeys {
  KeyPair root = GenerateKeyPair();
  KeyPair root2 = GenerateKeyPair();
  KeyPair release = GenerateKeyPair();
  KeyPair freshness = GenerateKeyPair();
  KeyPair stranger = GenerateKeyPair();
};

// Keys serial 2, release serial 10, signed a minute ago, believed for 7 days, keys for a year.
Statement BaseStatement(const RoleKeys& k) {
  // Left unsigned. Each test signs after making its changes, so the signatures cover the altered
  // statement.
  Statement statement;
  statement.keys.serial = 2;
  // keys[0] is the release key and keys[1] the freshness key, and the cases change them by these
  // positions.
  statement.keys.keys = {{KeyRole::Release, k.release.publicKey, kNow + 365 * kDay},
                         {KeyRole::Freshness, k.freshness.publicKey, kNow + 365 * kDay}};
  statement.release.serial = 10;
  statement.release.recordDigest = *DigestOf(test::Bytes("record"));
  statement.release.setupSize = 5000;
  statement.release.setupDigest = *DigestOf(test::Bytes("setup"));
  statement.freshness.signedAt = kNow - 60;
  statement.freshness.expires = kNow + 7 * kDay;
  return statement;
}

TEST(StatementTrust, RolesSerialsTimeAndRecovery) {
  const RoleKeys k;
  // The root keys sign the keys section, the release key signs the release, and the freshness key
  // signs the freshness section.
  struct Signers {
    std::vector<const KeyPair*> roots;
    const KeyPair* release;
    const KeyPair* freshness;
  };
  const Signers usual{{&k.root}, &k.release, &k.freshness};
  struct Case {
    const char* what;
    std::function<void(Statement&, StatementPolicy&)> change;
    Signers signers;
    TrustVerdict verdict;
  };
  // The release digest of the unchanged base, which the equal-serial cases remember as already
  // accepted.
  const auto digestOfBase = ReleaseDigest(BaseStatement(k).release);
  // Each case alters the statement or the policy before signing and names the verdict it expects.
  const Case cases[] = {
      {"as published, first check", [](Statement&, StatementPolicy&) {}, usual, TrustVerdict::Trusted},
      // RoleKeys.
      {"keys signed by a stranger, not the root", [](Statement&, StatementPolicy&) {},
       {{&k.stranger}, &k.release, &k.freshness}, TrustVerdict::NotSigned},
      {"root and stranger side by side", [](Statement&, StatementPolicy&) {},
       {{&k.stranger, &k.root}, &k.release, &k.freshness}, TrustVerdict::Trusted},
      {"2 of 2 roots needed, one signed", [&](Statement&, StatementPolicy& p) {
         p.roots = {k.root.publicKey, k.root2.publicKey};
         p.rootThreshold = 2;
       }, usual, TrustVerdict::NotSigned},
      {"2 of 2 roots needed, one signed twice", [&](Statement&, StatementPolicy& p) {
         p.roots = {k.root.publicKey, k.root2.publicKey};
         // The same root signing twice counts once, so a threshold of 2 is not met.
         p.rootThreshold = 2;
       }, {{&k.root, &k.root}, &k.release, &k.freshness}, TrustVerdict::NotSigned},
      {"2 of 2 roots needed, both signed", [&](Statement&, StatementPolicy& p) {
         p.roots = {k.root.publicKey, k.root2.publicKey};
         // Signature order does not matter: root2 before root still meets the threshold.
         p.rootThreshold = 2;
       }, {{&k.root2, &k.root}, &k.release, &k.freshness}, TrustVerdict::Trusted},
      {"release signed by the freshness key", [](Statement&, StatementPolicy&) {},
       {{&k.root}, &k.freshness, &k.freshness}, TrustVerdict::NotSigned},
      {"freshness signed by the release key", [](Statement&, StatementPolicy&) {},
       {{&k.root}, &k.release, &k.release}, TrustVerdict::NotSigned},
      {"release signed by the root itself", [](Statement&, StatementPolicy&) {},
       {{&k.root}, &k.root, &k.freshness}, TrustVerdict::NotSigned},
      {"release key's endorsement expired", [](Statement& s, StatementPolicy&) {
         // An expiry one second before now makes the release key's endorsement invalid, so its
         // signature does not count.
         s.keys.keys[0].expires = kNow - 1;
       }, usual, TrustVerdict::NotSigned},
      {"freshness key's endorsement expired", [](Statement& s, StatementPolicy&) {
         // An expiry exactly at now already counts as expired.
         s.keys.keys[1].expires = kNow;
       }, usual, TrustVerdict::NotSigned},
      {"release key revoked: the newer keys name another", [&](Statement& s, StatementPolicy& p) {
         s.keys.serial = 3;
         s.keys.keys[0].key = k.stranger.publicKey;
         // Keys serial 3 replaces the release key with stranger's, while the release is still
         // signed by the old release key.
         p.state.keysSerial = 2;
       }, usual, TrustVerdict::NotSigned},
      {"the older keys that still named it, replayed", [](Statement&, StatementPolicy& p) {
         // After keys serial 3 has been accepted, a statement carrying keys serial 2 is older than
         // what was accepted.
         p.state.keysSerial = 3;
       }, usual, TrustVerdict::Outdated},
      {"a clock set back cannot revive an expired key", [](Statement& s, StatementPolicy& p) {
         s.keys.keys[0].expires = kNow - 10 * kDay;
         s.freshness.signedAt = kNow - 20 * kDay;
         p.now = kNow - 25 * kDay;
         // The clock, 25 days back, lies before the key's expiry 10 days back. But the accepted
         // signing time kNow - 60 shows that expiry has passed, so the key stays invalid and the
         // verdict is NotSigned.
         p.state.signedAt = kNow - 60;
       }, usual, TrustVerdict::NotSigned},
      // Time.
      {"signed before the newest signing time accepted", [](Statement&, StatementPolicy& p) {
         // The accepted signing time is one second after the statement's kNow - 60.
         p.state.signedAt = kNow - 59;
       }, usual, TrustVerdict::Outdated},
      {"signed before it, clock set back 25 days", [](Statement& s, StatementPolicy& p) {
         s.freshness.signedAt = kNow - 30 * kDay;
         s.freshness.expires = kNow - 23 * kDay;
         p.now = kNow - 25 * kDay;
         // By the clock, 25 days back, the statement looks valid until 23 days back. But it was
         // signed 30 days back, before the accepted kNow - 60.
         p.state.signedAt = kNow - 60;
       }, usual, TrustVerdict::Outdated},
      {"clock set back: still counts as the signing time accepted", [](Statement& s, StatementPolicy& p) {
         s.freshness.expires = kNow - 30;
         p.now = kNow - 25 * kDay;
         p.state.signedAt = kNow;
         // Signed at kNow, equal to the accepted time, so it is not outdated. Time counts from
         // kNow at least, which is past the expiry kNow - 30, even though the clock is 25 days
         // back.
         s.freshness.signedAt = kNow;
       }, usual, TrustVerdict::Expired},
      {"clock behind, statement as accepted before", [](Statement&, StatementPolicy& p) {
         p.now = kNow - 25 * kDay;
         // A statement matching the accepted signing time stays trusted while the clock lags
         // behind.
         p.state.signedAt = kNow - 60;
       }, usual, TrustVerdict::Trusted},
      {"expired a second ago", [](Statement& s, StatementPolicy&) { s.freshness.expires = kNow - 1; },
       usual, TrustVerdict::Expired},
      {"believed for 31 days", [](Statement& s, StatementPolicy&) {
         // With no maxExpiryDays set, 31 days is refused and the next case's 30 days accepted, so
         // the limit is 30 days inclusive.
         s.freshness.expires = s.freshness.signedAt + 31 * kDay;
       }, usual, TrustVerdict::NotSigned},
      {"believed for 30 days", [](Statement& s, StatementPolicy&) {
         s.freshness.expires = s.freshness.signedAt + 30 * kDay;
       }, usual, TrustVerdict::Trusted},
      {"60 days, the root allowing 90", [](Statement& s, StatementPolicy&) {
         // Raising maxExpiryDays to 90 in the root-signed keys section allows 60 days.
         s.keys.maxExpiryDays = 90;
         s.freshness.expires = s.freshness.signedAt + 60 * kDay;
       }, usual, TrustVerdict::Trusted},
      // Serials.
      {"release serial below the highest accepted", [](Statement&, StatementPolicy& p) {
         // Release serial 10 is below the accepted 11.
         p.state.releaseSerial = 11;
       }, usual, TrustVerdict::Outdated},
      {"equal serial, the same release", [&](Statement&, StatementPolicy& p) {
         p.state.releaseSerial = 10;
         // Same serial and same release digest: a repeat of what was accepted.
         p.state.releaseDigest = digestOfBase;
       }, usual, TrustVerdict::Trusted},
      {"equal serial, another release", [&](Statement& s, StatementPolicy& p) {
         s.release.setupSize = 5001;
         p.state.releaseSerial = 10;
         // A setup size of 5001 changes the release digest under the same serial 10.
         p.state.releaseDigest = digestOfBase;
       }, usual, TrustVerdict::Conflicting},
      // Recovery from a serial and a signing time that went too high.
      {"serial too high, newer keys without reset", [](Statement& s, StatementPolicy& p) {
         s.keys.serial = 3;
         // The remembered state holds keys serial 2, with a release serial of 1'000'000 and a
         // signing time 300 days ahead, both above what this statement carries.
         p.state = {2, 1'000'000, std::nullopt, kNow + 300 * kDay, 0, {}, 0};
       }, usual, TrustVerdict::Outdated},
      {"serial too high, newer keys with reset", [](Statement& s, StatementPolicy& p) {
         s.keys.serial = 3;
         s.keys.resetSerials = true;
         // Newer keys serial 3 with resetSerials set let the lower release serial and signing time
         // be trusted.
         p.state = {2, 1'000'000, std::nullopt, kNow + 300 * kDay, 0, {}, 0};
       }, usual, TrustVerdict::Trusted},
      {"the reset replayed once its keys were accepted", [](Statement& s, StatementPolicy& p) {
         s.keys.serial = 3;
         s.keys.resetSerials = true;
         // Once keys serial 3 is the accepted state, the same reset no longer lowers the marks.
         p.state = {3, 1'000'000, std::nullopt, kNow - 30, 0, {}, 0};
       }, usual, TrustVerdict::Outdated},
      {"a reset signed by a stranger", [](Statement& s, StatementPolicy& p) {
         s.keys.serial = 3;
         s.keys.resetSerials = true;
         // A reset takes effect only under the root's signature; signed by stranger, the keys
         // section fails.
         p.state = {2, 1'000'000, std::nullopt, kNow + 300 * kDay, 0, {}, 0};
       }, {{&k.stranger}, &k.release, &k.freshness}, TrustVerdict::NotSigned},
  };
  for (const auto& c : cases) {
    // A fresh statement and policy for each case, trusting only the root key as the settings
    // would.
    Statement statement = BaseStatement(k);
    StatementPolicy policy;
    policy.roots = {k.root.publicKey};
    policy.now = kNow;
    c.change(statement, policy);
    std::vector<SecretKey> roots;
    for (const KeyPair* root : c.signers.roots) roots.push_back(root->secretKey);
    // Signing after the change, so a case fails only on what it set out to break.
    test::SignStatement(statement, roots, c.signers.release->secretKey, c.signers.freshness->secretKey);
    const StatementVerdict result = CheckStatementTrust(statement, policy);
    EXPECT_EQ(result.verdict, c.verdict) << c.what << ": " << result.reason;
    // A reason is given exactly when the verdict is not Trusted.
    EXPECT_EQ(result.reason.empty(), c.verdict == TrustVerdict::Trusted) << c.what;
    if (result.verdict == TrustVerdict::Trusted) {
      // On trust, the accepted state records the statement's serials, release digest and signing
      // time as the new marks.
      EXPECT_EQ(result.accepted.keysSerial, statement.keys.serial) << c.what;
      EXPECT_EQ(result.accepted.releaseSerial, statement.release.serial) << c.what;
      EXPECT_EQ(result.accepted.releaseDigest, ReleaseDigest(statement.release)) << c.what;
      EXPECT_EQ(result.accepted.signedAt, statement.freshness.signedAt) << c.what;
    }
  }
}

// Root keys replaced along a chain of root sets, each signed by the set before and by itself;
// the newest set accepted is remembered and believed instead of the settings' keys.
TEST(StatementTrust, RootRotation) {
  const RoleKeys k;
  const KeyPair root3 = GenerateKeyPair();
  using Signers = std::vector<const KeyPair*>;
  // Builds a root set and signs its RootMessage with each signer; signers may be inside or outside
  // the set.
  auto rotate = [](std::uint64_t serial, Signers keys, int threshold, Signers signers) {
    RootSection root;
    root.serial = serial;
    root.threshold = threshold;
    for (const KeyPair* key : keys) root.keys.push_back(key->publicKey);
    for (const KeyPair* key : signers) root.signatures.push_back(SignMessage(RootMessage(root), key->secretKey));
    return root;
  };
  struct Case {
    const char* what;
    std::vector<RootSection> chain;
    Signers keysSigners;
    std::uint64_t stateRoot;  // 0: the settings' key; 2 or 3: root2, root3 remembered
    TrustVerdict verdict;
    std::uint64_t acceptedRoot;
  };
  // Set 2 holds root2 alone and is signed by the old root and by root2 itself.
  const RootSection to2 = rotate(2, {&k.root2}, 1, {&k.root, &k.root2});
  // Set 3 holds root3 alone and is signed by root2 and root3.
  const RootSection to3 = rotate(3, {&root3}, 1, {&k.root2, &root3});
  const Case cases[] = {
      {"no rotation", {}, {&k.root}, 0, TrustVerdict::Trusted, 0},
      {"rotated, keys signed by the new root", {to2}, {&k.root2}, 0, TrustVerdict::Trusted, 2},
      {"rotated, keys signed by the old root only", {to2}, {&k.root}, 0, TrustVerdict::NotSigned, 0},
      {"new root set signed by a stranger, not the old root",
       {rotate(2, {&k.root2}, 1, {&k.stranger, &k.root2})}, {&k.root2}, 0, TrustVerdict::NotSigned, 0},
      {"new root set not signed by its own key", {rotate(2, {&k.root2}, 1, {&k.root})}, {&k.root2}, 0,
       TrustVerdict::NotSigned, 0},
      {"two rotations walked at once", {to2, to3}, {&root3}, 0, TrustVerdict::Trusted, 3},
      {"a chain that skips a root serial", {to3}, {&root3}, 0, TrustVerdict::NotSigned, 0},
      {"history already passed is skipped", {to2, to3}, {&root3}, 2, TrustVerdict::Trusted, 3},
      {"remembered root2, same chain again", {to2}, {&k.root2}, 2, TrustVerdict::Trusted, 2},
      {"remembered root2, replay from before the rotation", {}, {&k.root}, 2, TrustVerdict::Outdated, 0},
      {"remembered root3, replay of the root2 chain", {to2}, {&k.root2}, 3, TrustVerdict::Outdated, 0},
      {"remembered root2, revoked old root signs the keys", {to2}, {&k.root}, 2, TrustVerdict::NotSigned, 0},
      {"remembered root2, revoked old root makes a root set of its own",
       {to2, rotate(3, {&k.stranger}, 1, {&k.root, &k.stranger})}, {&k.stranger}, 2,
       TrustVerdict::NotSigned, 0},
      {"new set 2 of 2 signed by one of them", {rotate(2, {&k.root2, &root3}, 2, {&k.root, &k.root2})},
       {&k.root2, &root3}, 0, TrustVerdict::NotSigned, 0},
      {"new set 2 of 2, keys signed by one of them",
       {rotate(2, {&k.root2, &root3}, 2, {&k.root, &k.root2, &root3})}, {&k.root2}, 0,
       TrustVerdict::NotSigned, 0},
      {"new set 2 of 2, all signed by both", {rotate(2, {&k.root2, &root3}, 2, {&k.root, &k.root2, &root3})},
       {&k.root2, &root3}, 0, TrustVerdict::Trusted, 2},
  };
  for (const auto& c : cases) {
    Statement statement = BaseStatement(k);
    statement.keys.roots = c.chain;
    StatementPolicy policy;
    policy.roots = {k.root.publicKey};
    policy.now = kNow;
    // A remembered rotation: the state holds set 2 or 3 as a single key with threshold 1.
    if (c.stateRoot >= 2) {
      policy.state.rootSerial = c.stateRoot;
      policy.state.roots = {c.stateRoot == 2 ? k.root2.publicKey : root3.publicKey};
      policy.state.rootThreshold = 1;
    }
    std::vector<SecretKey> roots;
    for (const KeyPair* root : c.keysSigners) roots.push_back(root->secretKey);
    // Release and freshness are signed as usual; only the signers of the keys section vary.
    test::SignStatement(statement, roots, k.release.secretKey, k.freshness.secretKey);
    const StatementVerdict result = CheckStatementTrust(statement, policy);
    EXPECT_EQ(result.verdict, c.verdict) << c.what << ": " << result.reason;
    // Only trusted cases go on to check which root set is remembered.
    if (result.verdict != TrustVerdict::Trusted) continue;
    EXPECT_EQ(result.accepted.rootSerial, c.acceptedRoot) << c.what;
    // With no rotation the accepted roots stay empty, meaning the settings' keys; otherwise the
    // last set of the chain is remembered.
    EXPECT_EQ(result.accepted.roots,
              c.acceptedRoot >= 2 ? statement.keys.roots.back().keys : std::vector<PublicKey>{})
        << c.what;
  }
}

// A freshness key can only say how long this release under these keys may be believed: its
// signature does not carry over to another release or to other keys.
TEST(StatementTrust, AFreshnessSignatureCoversExactlyItsReleaseAndKeys) {
  const RoleKeys k;
  Statement statement = BaseStatement(k);
  test::SignStatement(statement, {k.root.secretKey}, k.release.secretKey, k.freshness.secretKey);
  StatementPolicy policy;
  policy.roots = {k.root.publicKey};
  policy.now = kNow;
  // The unchanged statement is trusted, so each failure below comes from the one change made.
  ASSERT_EQ(CheckStatementTrust(statement, policy).verdict, TrustVerdict::Trusted);

  // Another release, validly signed by the release key, with the old freshness signature.
  Statement other = statement;
  other.release.serial = 11;
  // The release is re-signed validly, yet the freshness signature made over the old release no
  // longer matches.
  other.release.signatures = {SignMessage(ReleaseMessage(other.release), k.release.secretKey)};
  EXPECT_EQ(CheckStatementTrust(other, policy).verdict, TrustVerdict::NotSigned);
  // The freshness key trying to sign a release of its own.
  other.release.signatures = {SignMessage(ReleaseMessage(other.release), k.freshness.secretKey)};
  other.freshness.signatures = {SignMessage(FreshnessMessage(other), k.freshness.secretKey)};
  EXPECT_EQ(CheckStatementTrust(other, policy).verdict, TrustVerdict::NotSigned);
  // Other keys, validly signed by the root, under the old freshness signature.
  Statement rekeyed = statement;
  rekeyed.keys.serial = 3;
  // Keys serial 3 is re-signed by the root, but the freshness signature still covers the keys of
  // serial 2.
  rekeyed.keys.signatures = {SignMessage(KeysMessage(rekeyed.keys), k.root.secretKey)};
  EXPECT_EQ(CheckStatementTrust(rekeyed, policy).verdict, TrustVerdict::NotSigned);
  // A signature line naming the freshness key, made by another key.
  Statement forged = statement;
  forged.freshness.signatures = {SignMessage(FreshnessMessage(forged), k.stranger.secretKey)};
  // The signature line names the freshness key, so verification must check the bytes against that
  // named key and fail.
  forged.freshness.signatures[0].key = k.freshness.publicKey;
  EXPECT_EQ(CheckStatementTrust(forged, policy).verdict, TrustVerdict::NotSigned);
}

}  // namespace
}  // namespace zarnx
