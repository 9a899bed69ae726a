// The signed statement's text: one spelling, read back exactly as written, and every deviation
// refused with a sentence.
#include <gtest/gtest.h>

#include "core/statement.h"
#include "update_site.h"

namespace zarnx {
namespace {

// Replaces only the first occurrence. When from is absent the text comes back unchanged, which the
// loop in RefusesEveryOtherSpelling detects.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Builds a fully signed statement that fills the optional fields: a non-default expiry limit, the
// reset flag and two root sets.
Statement SampleStatement(const test::SiteKeys& keys) {
  const auto record = MakeVersionRecord(2.0f, "https://h/setup.exe", 5000);
  Statement statement = test::MakeStatement(record, test::Pattern(5000), test::SignOptions(), keys);
  statement.keys.maxExpiryDays = 45;
  statement.keys.resetSerials = true;
  // The settings' root replaced once, by a set of two keys of which one must sign.
  RootSection root;
  // Serial 2 because serial 1 belongs to the settings' own root, which a statement may not name,
  // as a refused case below shows.
  root.serial = 2;
  root.threshold = 1;
  // The second key is freshly generated and never signs, so the set holds two keys of which one is
  // required.
  root.keys = {keys.root.publicKey, GenerateKeyPair().publicKey};
  root.signatures = {SignMessage(RootMessage(root), keys.root.secretKey)};
  // Two copies of the set. The second gets serial 3, so the chain runs 2, 3.
  statement.keys.roots = {root, root};
  statement.keys.roots[1].serial = 3;
  // Signed last, so the signatures cover all the fields set above.
  test::SignStatement(statement, {keys.root.secretKey}, keys.release.secretKey,
                      keys.freshness.secretKey);
  return statement;
}

TEST(Statement, ReadsBackWhatItWrites) {
  const test::SiteKeys keys;
  const Statement statement = SampleStatement(keys);
  const std::string text = FormatStatement(statement);
  const StatementParse parse = ParseStatement(text);
  ASSERT_TRUE(parse.statement) << parse.error << "\n" << text;
  // Formatting the parsed statement gives the same text back, so each statement has one spelling.
  EXPECT_EQ(FormatStatement(*parse.statement), text);
  EXPECT_EQ(parse.statement->keys.serial, 1u);
  ASSERT_EQ(parse.statement->keys.keys.size(), 2u);
  EXPECT_EQ(parse.statement->keys.keys[1].role, KeyRole::Freshness);
  EXPECT_EQ(parse.statement->keys.maxExpiryDays, 45);
  EXPECT_TRUE(parse.statement->keys.resetSerials);
  ASSERT_EQ(parse.statement->keys.roots.size(), 2u);
  EXPECT_EQ(parse.statement->keys.roots[1].serial, 3u);
  EXPECT_EQ(parse.statement->keys.roots[0].keys, statement.keys.roots[0].keys);
  EXPECT_EQ(parse.statement->release.serial, 100u);
  EXPECT_EQ(parse.statement->release.setupSize, 5000);
  EXPECT_EQ(parse.statement->freshness.expires, statement.freshness.expires);
  // The keys section alone, as the root's tool keeps it.
  const auto keysOnly = ParseKeysSection(FormatKeysSection(statement.keys));
  ASSERT_TRUE(keysOnly);
  EXPECT_EQ(FormatKeysSection(*keysOnly), FormatKeysSection(statement.keys));
  // A keys section followed by a release line is refused: the section must stand alone.
  EXPECT_FALSE(ParseKeysSection(FormatKeysSection(statement.keys) + "release-serial 1\n"));
}

// Each role signs its own message: the three never coincide, and a signature for one cannot be
// moved to another.
TEST(Statement, RoleMessagesAreDistinct) {
  const test::SiteKeys keys;
  const Statement statement = SampleStatement(keys);
  // rfind with position 0 tests for a prefix. Each message opens with its own role heading.
  EXPECT_EQ(RootMessage(statement.keys.roots[0]).rfind("ZarnX root 2\nroot-serial 2\n", 0), 0u);
  EXPECT_EQ(KeysMessage(statement.keys).rfind("ZarnX keys 2\nkeys-serial ", 0), 0u);
  EXPECT_EQ(ReleaseMessage(statement.release).rfind("ZarnX release 2\n", 0), 0u);
  EXPECT_EQ(FreshnessMessage(statement).rfind("ZarnX freshness 2\nstatement-sha256 ", 0), 0u);
  // The keys signature checked against the release message must fail, so a signature cannot move
  // between roles.
  EXPECT_FALSE(VerifyMessage(ReleaseMessage(statement.release), statement.keys.signatures[0]));
}

TEST(Statement, RefusesEveryOtherSpelling) {
  const test::SiteKeys keys;
  const std::string text = FormatStatement(SampleStatement(keys));
  // The setup digest in hex as the statement writes it; the upper-case copy built below must be
  // refused.
  const std::string setupHex = DigestHex(*DigestOf(test::Pattern(5000)));
  struct Case {
    const char* what;
    std::string text;
  };
  std::string upper = setupHex;
  // The cast to unsigned char keeps toupper defined for any char value.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Each case changes one thing in the valid text and must be refused.
  const Case cases[] = {
      {"empty", ""},
      {"no final line feed", text.substr(0, text.size() - 1)},
      {"version 1 heading", Replace(text, "ZarnX update statement 2", "ZarnX update manifest 1")},
      {"carriage returns", Replace(text, "\n", "\r\n")},
      {"upper-case hex", Replace(text, setupHex, upper)},
      {"blank before a value", Replace(text, "release-serial 100", "release-serial  100")},
      {"serial zero", Replace(text, "release-serial 100", "release-serial 0")},
      {"serial with a leading zero", Replace(text, "release-serial 100", "release-serial 0100")},
      {"serial above 2^63-1", Replace(text, "release-serial 100", "release-serial 9223372036854775808")},
      {"keys serial missing", Replace(text, "keys-serial 1\n", "")},
      {"unknown role", Replace(text, "key freshness", "key root")},
      {"max-expiry-days above a year", Replace(text, "max-expiry-days 45", "max-expiry-days 367")},
      {"no root signature", Replace(text, text.substr(text.find("root-sign"), text.find("release-serial") - text.find("root-sign")), "")},
      {"sections swapped", Replace(text, "keys-serial", "release-serial")},
      {"a line after the end", text + "sign x y\n"},
      {"setup size above 1 GiB", Replace(text, "setup-size 5000", "setup-size 1073741825")},
      {"a time without Z", Replace(text, "Z\nfresh-sign", "\nfresh-sign")},
      {"February 30", Replace(text, "expires ", "expires 2030-02-30T00:00:00Z\nx ")},
      {"overlong line", Replace(text, "reset-serials", std::string(300, 'r'))},
      {"too long", text + std::string(kMaxStatementSize, '#')},
      {"root serial 1 (the settings' own)", Replace(text, "root-serial 2", "root-serial 1")},
      {"root serials not consecutive", Replace(text, "root-serial 3", "root-serial 4")},
      {"root threshold above its keys", Replace(text, "root-threshold 1", "root-threshold 3")},
      {"root threshold zero", Replace(text, "root-threshold 1", "root-threshold 0")},
      {"a root key twice", Replace(text, text.substr(text.find("root-key"), text.find("\n", text.find("root-key")) + 1 - text.find("root-key")),
                                   text.substr(text.find("root-key"), text.find("\n", text.find("root-key")) + 1 - text.find("root-key")) +
                                       text.substr(text.find("root-key"), text.find("\n", text.find("root-key")) + 1 - text.find("root-key")))},
      {"a root set without signatures", Replace(text, text.substr(text.find("rotate-sign"), text.find("root-serial 3") - text.find("rotate-sign")), "")},
      {"a root set after the keys", Replace(Replace(text, "keys-serial 1\n", ""), "root-serial 2\n", "keys-serial 1\nroot-serial 2\n")},
      {"damaged signature", Replace(text, "fresh-sign ", "fresh-sign AAAA ")},
  };
  for (const auto& c : cases) {
    // Guards against a Replace that found nothing, in which case the test would be checking the
    // valid text itself.
    EXPECT_NE(c.text, text) << c.what;
    const StatementParse parse = ParseStatement(c.text);
    EXPECT_FALSE(parse.statement) << c.what;
    // A refusal must come with a non-empty error sentence.
    EXPECT_FALSE(parse.error.empty()) << c.what;
  }
}

}  // namespace
}  // namespace zarnx
