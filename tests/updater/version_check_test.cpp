// The check against real loopback servers: which records and statements are believed.
#include <gtest/gtest.h>

#include "core/version_check.h"
#include "update_site.h"

namespace zarnx {
namespace {

using test::SiteTest;

// Fixture that points `CheckVersion` at the loopback site; each call builds a fresh request, so
// cases can change the site between checks.
class VersionCheck : public SiteTest {
 protected:
  // `mode` selects the server behaviour used in the address ("ok", "stall", "loop/0");
  // `highestSerial` is the release serial taken as already accepted, which is what rollback
  // detection compares against.
  CheckReport Check(const std::string& mode = "ok", std::uint64_t highestSerial = 0) {
    CheckRequest request;
    request.versionFileUrl = VersionFileAddress(Site().Url(mode));
    request.trust.roots = {Site().Root()};
    request.trust.state.releaseSerial = highestSerial;
    // Expiry is judged against the current time, so `ExpiresIn(-1)` below is already past.
    request.trust.now = test::SecondsNow();
    request.options = test::QuickOptions();
    return CheckVersion(request);
  }
  VersionRecord Record(float version = 2.5f, std::int32_t size = 5000) {
    return MakeVersionRecord(version, Site().Url("ok", "setup.exe"), size);
  }
  void PutStatementText(const std::string& text) {
    test::WriteText(Site().Path(test::StatementName()), text);
  }
};

TEST_F(VersionCheck, SignedRecordIsTrusted) {
  const auto setup = test::Pattern(5000);
  Site().PutSignedRecord(Record(), setup, test::SignOptions().Serial(42));
  const CheckReport report = Check();
  ASSERT_EQ(report.outcome, CheckOutcome::Trusted) << report.reason;
  EXPECT_EQ(report.record.version, 2.5f);
  // Comparing encodings checks every byte of the record, including the whole address field, not
  // just the version.
  EXPECT_EQ(EncodeVersionRecord(report.record), EncodeVersionRecord(Record()));
  EXPECT_EQ(report.release.serial, 42u);
  EXPECT_EQ(report.release.setupDigest, DigestOf(setup));
  EXPECT_EQ(report.accepted.releaseSerial, 42u);
  EXPECT_EQ(report.accepted.keysSerial, 1u);
  // The state to store afterwards is tied to exactly this release through its digest, next to the
  // serials it raises.
  EXPECT_EQ(report.accepted.releaseDigest, ReleaseDigest(report.release));
}

// Every way the statement can fail to vouch for the record, each with its verdict.
TEST_F(VersionCheck, StatementsThatDoNotVouchForTheRecord) {
  const auto setup = test::Pattern(5000);
  const KeyPair stranger = GenerateKeyPair();
  struct Case {
    const char* what;
    std::function<void()> publish;
    std::uint64_t highestSerial;
    CheckOutcome outcome;
    const char* reasonHas;
  };
  const Case cases[] = {
      {"no statement", [&] { Site().PutRecord(Record()); }, 0, CheckOutcome::NotTrusted,
       "publishes no signed statement"},
      {"only the old single signature", [&] {
         Site().PutRecord(Record());
         const auto bytes = EncodeVersionRecord(Record());
         const Signature old = SignBytes(bytes, Site().Keys().root.secretKey);
         // A bare signature over the 264 record bytes, made with the real root key, is still
         // refused because its format is the old one.
         Site().PutFile(test::SiteFileName(".sig"), {old.begin(), old.end()});
       }, 0, CheckOutcome::NotTrusted, "old format"},
      {"signed by a stranger", [&] {
         Site().PutSignedRecord(Record(), setup, test::SignOptions().SignedBy(stranger.secretKey));
       }, 0, CheckOutcome::NotTrusted, "root keys this updater trusts"},
      {"only a statement of the earlier kind", [&] {
         Site().PutRecord(Record());
         test::WriteText(Site().Path(test::SiteFileName(kManifestSuffix)),
                         "ZarnX update manifest 1\n");
       }, 0, CheckOutcome::NotTrusted, "of the earlier kind"},
      {"damaged statement", [&] {
         Site().PutSignedRecord(Record(), setup);
         // Overwriting the statement with only its header and a keys-serial line leaves it
         // incomplete.
         PutStatementText("ZarnX update statement 2\nkeys-serial 1\n");
       }, 0, CheckOutcome::NotTrusted, "incomplete"},
      {"statement for another record (mix and match)", [&] {
         Site().PutSignedRecord(Record(1.2f), setup);
         // The statement is signed for 1.2 and the version file is then swapped to 2.5, so the
         // file served is not the one signed.
         Site().PutRecord(Record(2.5f));
       }, 0, CheckOutcome::NotTrusted, "not the one the maker's signed statement covers"},
      {"replayed older statement (rollback)", [&] {
         // Serial 10 against an accepted 20 is reported as Outdated, not as NotTrusted.
         Site().PutSignedRecord(Record(1.2f), setup, test::SignOptions().Serial(10));
       }, 20, CheckOutcome::Outdated, "serial 10"},
      {"expired statement (freeze)", [&] {
         Site().PutSignedRecord(Record(), setup, test::SignOptions().Serial(30).ExpiresIn(-1));
       }, 0, CheckOutcome::Expired, "expired on"},
      {"statement too long", [&] {
         Site().PutSignedRecord(Record(), setup);
         // The statement is kMaxStatementSize + 100 bytes, and the reason must report it as too
         // long.
         PutStatementText(std::string(kMaxStatementSize + 100, 'x'));
       }, 0, CheckOutcome::NotTrusted, "too long"},
  };
  for (const auto& c : cases) {
    // Each case resets the site so files from an earlier case cannot vouch for a later one.
    SetUp();
    c.publish();
    const CheckReport report = Check("ok", c.highestSerial);
    EXPECT_EQ(report.outcome, c.outcome) << c.what << ": " << report.reason;
    EXPECT_NE(report.reason.find(c.reasonHas), std::string::npos) << c.what << ": " << report.reason;
  }
}

TEST_F(VersionCheck, UnreadableRecordAndServerFaults) {
  // A 100-byte version file is shorter than the 264-byte record, so it cannot be decoded, and the
  // reason quotes the length.
  Site().PutFile(kVersionFileName, test::Pattern(100));
  const CheckReport shortRecord = Check();
  EXPECT_EQ(shortRecord.outcome, CheckOutcome::RecordUnreadable);
  EXPECT_NE(shortRecord.reason.find("100 bytes"), std::string::npos) << shortRecord.reason;
  Site().Remove(kVersionFileName);
  // Once the file is removed the server answers 404, which counts as a server error, not as an
  // unreadable record.
  EXPECT_EQ(Check().outcome, CheckOutcome::ServerError);  // 404
  EXPECT_EQ(Check("stall").outcome, CheckOutcome::ServerError);
  // The stalling and loop/0 server modes are both reported as server errors rather than as a lost
  // connection.
  EXPECT_EQ(Check("loop/0").outcome, CheckOutcome::ServerError);
  CheckRequest closed;
  closed.versionFileUrl =
      VersionFileAddress("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/");
  closed.options = test::QuickOptions();
  EXPECT_EQ(CheckVersion(closed).outcome, CheckOutcome::NoConnection);
}

TEST_F(VersionCheck, OnlyTheFirst264BytesCount) {
  const auto setup = test::Pattern(9);
  Site().PutSignedRecord(Record(3.0f, 9), setup);
  const auto record = EncodeVersionRecord(Record(3.0f, 9));
  std::vector<std::uint8_t> longer(record.begin(), record.end());
  // Padding to 1000 bytes with 'x' must not break the match with the signed statement.
  longer.resize(1000, 'x');
  Site().PutFile(kVersionFileName, longer);
  const CheckReport report = Check();
  EXPECT_EQ(report.outcome, CheckOutcome::Trusted) << report.reason;
}

TEST_F(VersionCheck, OverTlsWithTheTestCa) {
  Site().PutSignedRecord(Record(), test::Pattern(5000));
  CheckRequest request;
  request.versionFileUrl = VersionFileAddress(Site().TlsUrl("ok"));
  request.trust.roots = {Site().Root()};
  request.trust.now = test::SecondsNow();
  request.options = test::QuickOptions();
  request.options.extraCaFile = Server().CaFile().string();
  const CheckReport report = CheckVersion(request);
  EXPECT_EQ(report.outcome, CheckOutcome::Trusted) << report.reason;
  request.options.extraCaFile.clear();  // the system store alone does not know the test CA
  // Without the test CA the TLS handshake fails, and that is reported as ServerError, not
  // NoConnection.
  EXPECT_EQ(CheckVersion(request).outcome, CheckOutcome::ServerError);
}

}  // namespace
}  // namespace zarnx
