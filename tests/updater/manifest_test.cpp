// The signed statement's text: one spelling per statement, everything else refused.
#include <gtest/gtest.h>

#include "core/manifest.h"
#include "update_site.h"

namespace zarnx {
namespace {

Manifest SampleManifest() {
  const KeyPair maker = GenerateKeyPair();
  const KeyPair successor = GenerateKeyPair();
  Manifest manifest;
  manifest.body.serial = 1718035200;
  manifest.body.expires = *ParseUtc("2030-07-10T12:00:00Z");
  manifest.body.recordDigest = *DigestOf(test::Bytes("record"));
  manifest.body.setupSize = 5000;
  manifest.body.setupDigest = *DigestOf(test::Pattern(5000));
  manifest.endorsements.push_back(Endorse(successor.publicKey, maker.secretKey));
  manifest.signatures.push_back(SignManifestBody(manifest.body, successor.secretKey));
  manifest.signatures.push_back(SignManifestBody(manifest.body, maker.secretKey));
  return manifest;
}

TEST(Manifest, FormatsAndReadsBack) {
  const Manifest manifest = SampleManifest();
  const std::string text = FormatManifest(manifest);
  EXPECT_EQ(text.rfind("ZarnX update manifest 1\nserial 1718035200\nexpires 2030-07-10T12:00:00Z\n"
                       "record-sha256 ", 0), 0u);
  const ManifestParse parse = ParseManifest(text);
  ASSERT_TRUE(parse.manifest) << parse.error;
  EXPECT_EQ(FormatManifest(*parse.manifest), text);
  EXPECT_EQ(parse.manifest->body.setupSize, 5000);
  EXPECT_EQ(parse.manifest->signatures.size(), 2u);
  ASSERT_EQ(parse.manifest->endorsements.size(), 1u);
  EXPECT_TRUE(VerifyEndorsement(parse.manifest->endorsements[0]));
  for (const auto& signature : parse.manifest->signatures)
    EXPECT_TRUE(VerifyManifestSignature(parse.manifest->body, signature));
}

// Each edit of a valid text that must be refused, by what it changes.
TEST(Manifest, RefusesEveryOtherSpelling) {
  const std::string good = FormatManifest(SampleManifest());
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const std::string signLine = good.substr(good.rfind("sign "));
  const std::string endorseLine = good.substr(good.find("endorse "), good.find('\n', good.find("endorse ")) - good.find("endorse ") + 1);
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"old 64-byte signature", std::string(64, '\x5a')},
      {"other version", replace("manifest 1", "manifest 2")},
      {"no final line feed", good.substr(0, good.size() - 1)},
      {"carriage returns", replace("\nserial", "\r\nserial")},
      {"fields swapped", replace("serial 1718035200\nexpires 2030-07-10T12:00:00Z",
                                 "expires 2030-07-10T12:00:00Z\nserial 1718035200")},
      {"serial with leading zero", replace("serial 1718035200", "serial 01718035200")},
      {"serial zero", replace("serial 1718035200", "serial 0")},
      {"serial negative", replace("serial 1718035200", "serial -5")},
      {"serial above 2^63-1", replace("serial 1718035200", "serial 9223372036854775808")},
      {"serial with a blank", replace("serial 1718035200", "serial  1718035200")},
      {"expiry without zone", replace("12:00:00Z", "12:00:00")},
      {"expiry 30 February", replace("2030-07-10", "2030-02-30")},
      {"expiry hour 24", replace("T12:00", "T24:00")},
      {"expiry before 2000", replace("2030-07-10", "1999-07-10")},
      {"upper-case digest", [&] {
         std::string text = good;
         const auto at = text.find("record-sha256 ") + 14;
         for (std::size_t i = at; i < at + 64; ++i)
           text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
         return text;
       }()},
      {"digest one digit short", [&] {
         const auto end = good.find("\nsetup-size");  // after the record digest's last digit
         return good.substr(0, end - 1) + good.substr(end);
       }()},
      {"unknown field name", replace("setup-size", "setup-length")},
      {"setup size zero", replace("setup-size 5000", "setup-size 0")},
      {"setup size above 1 GiB", replace("setup-size 5000", "setup-size 1073741825")},
      {"no signature", good.substr(0, good.find("sign "))},
      {"endorsement after signature", good.substr(0, good.find("endorse ")) + signLine + endorseLine},
      {"unknown line", good + "comment hello\n"},
      {"blank line", good + "\n"},
      {"damaged signature", replace(signLine, "sign AAAA\n")},
      {"signature padding cut", replace("==\n", "=\n")},
      {"too many signatures", good + [&] {
         std::string more;
         for (int i = 0; i < 8; ++i) more += signLine;
         return more;
       }()},
      {"too long", good + std::string(kMaxManifestSize, 'x')},
      {"overlong line", replace("setup-size 5000", "setup-size 5000" + std::string(300, '0'))},
  };
  for (const auto& c : cases) {
    const ManifestParse parse = ParseManifest(c.text);
    EXPECT_FALSE(parse.manifest) << c.what;
    EXPECT_FALSE(parse.error.empty()) << c.what;
  }
}

TEST(Manifest, UtcTimesHaveOneSpelling) {
  struct Case {
    const char* text;
    std::int64_t seconds;
  };
  const Case cases[] = {
      {"2000-01-01T00:00:00Z", 946684800},
      {"2024-02-29T23:59:59Z", 1709251199},
      {"2038-01-19T03:14:08Z", 2147483648},
      {"9999-12-31T23:59:59Z", 253402300799},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseUtc(c.text), c.seconds) << c.text;
    EXPECT_EQ(FormatUtc(c.seconds), c.text);
  }
  for (const char* refused : {"2023-02-29T00:00:00Z", "2024-13-01T00:00:00Z", "2024-01-01T00:60:00Z",
                              "2024-01-01 00:00:00Z", "2024-1-01T00:00:00Z", "+024-01-01T00:00:00Z"}) {
    EXPECT_EQ(ParseUtc(refused), std::nullopt) << refused;
  }
}

TEST(Manifest, SignaturesCoverTheBodyOnly) {
  Manifest manifest = SampleManifest();
  ManifestBody changed = manifest.body;
  changed.serial += 1;
  EXPECT_FALSE(VerifyManifestSignature(changed, manifest.signatures[0]));
  changed = manifest.body;
  changed.setupDigest[0] ^= 1;
  EXPECT_FALSE(VerifyManifestSignature(changed, manifest.signatures[0]));
  // An endorsement's signature is not a statement's, nor the other way round.
  const KeyEndorsement endorsement = manifest.endorsements[0];
  EXPECT_FALSE(VerifyManifestSignature(manifest.body, {endorsement.by, endorsement.signature}));
  KeyEndorsement forged = endorsement;
  forged.signature = manifest.signatures[1].signature;
  EXPECT_FALSE(VerifyEndorsement(forged));
  EXPECT_EQ(ParseEndorsementLine(FormatEndorsementLine(endorsement).substr(
                0, FormatEndorsementLine(endorsement).size() - 1))->key,
            endorsement.key);
}

}  // namespace
}  // namespace zarnx
