/*
 * Checks the signature primitives: key pairs from GenerateKeyPair, signing and verifying byte
 * spans, the 44-character text form of public keys, the fixed 64-byte signature length, and Base64
 * encoding and decoding at every small length.
 */
#include <gtest/gtest.h>

#include "core/signature.h"
#include "update_site.h"

namespace zarnx {
namespace {

TEST(Signature, RefusesTamperedDataWrongKeyAndDamagedSignature) {
  const KeyPair keys = GenerateKeyPair();
  const KeyPair other = GenerateKeyPair();
  auto data = test::Pattern(264);
  Signature signature = SignBytes(data, keys.secretKey);
  EXPECT_TRUE(VerifyBytes(data, signature, keys.publicKey));
  EXPECT_FALSE(VerifyBytes(data, signature, other.publicKey));
  // Dropping the last of the 264 bytes must also make verification fail.
  EXPECT_FALSE(VerifyBytes(std::span(data).first(263), signature, keys.publicKey));
  data[100] ^= 1;
  EXPECT_FALSE(VerifyBytes(data, signature, keys.publicKey));
  // Restores the data so the next check has only the signature damaged.
  data[100] ^= 1;
  signature[10] ^= 1;
  EXPECT_FALSE(VerifyBytes(data, signature, keys.publicKey));
  EXPECT_EQ(PublicKeyOf(keys.secretKey), keys.publicKey);
}

TEST(Signature, KeysAndSignaturesHaveOneTextEach) {
  const KeyPair keys = GenerateKeyPair();
  const std::string text = FormatPublicKey(keys.publicKey);
  // 32 bytes take 43 Base64 digits plus one '=' pad, which is 44 characters.
  ASSERT_EQ(text.size(), 44u);
  EXPECT_EQ(ParsePublicKey(text), keys.publicKey);
  // The last digit of a 32-byte key carries two spare bits: only the spelling with them zero.
  const std::string zero = std::string(43, 'A').append("=");
  EXPECT_EQ(ParsePublicKey(zero), PublicKey{});
  // 32 bytes are 256 bits but 43 digits carry 258, so the last digit has two spare bits. 'B' has
  // value 1 and sets one of them, so this spelling is refused.
  EXPECT_FALSE(ParsePublicKey(std::string(42, 'A').append("B=")));
  const char* refused[] = {"", "not base64 at all!", "AAAA"};
  for (const char* junk : refused) EXPECT_FALSE(ParsePublicKey(junk)) << junk;
  // A truncated key, one with digits added, one with a leading space or trailing newline, and one
  // with its '=' replaced by '+': each must be refused.
  for (const std::string& junk : {text.substr(0, 20), text + "AAAA", " " + text, text + "\n",
                                  text.substr(0, 43) + "+"}) {
    EXPECT_FALSE(ParsePublicKey(junk)) << junk;
  }
  // Signatures parse only at exactly 64 bytes.
  EXPECT_FALSE(ParseSignature(std::vector<std::uint8_t>(63)));
  EXPECT_FALSE(ParseSignature(std::vector<std::uint8_t>(65)));
  EXPECT_TRUE(ParseSignature(std::vector<std::uint8_t>(64)));
}

TEST(Signature, Base64RoundTripsEveryLength) {
  // Lengths 0 to 69 cover each remainder modulo 3 as well as the empty input.
  for (std::size_t size = 0; size < 70; ++size) {
    const auto bytes = test::Pattern(size, static_cast<unsigned>(size) + 3);
    const std::string text = Base64(bytes);
    std::vector<std::uint8_t> back(size);
    EXPECT_TRUE(DecodeBase64(text, back)) << size;
    EXPECT_EQ(back, bytes) << size;
    std::vector<std::uint8_t> wrongSize(size + 1);
    // Decoding requires the output buffer to match the decoded length exactly, so a buffer one
    // byte larger is refused.
    EXPECT_FALSE(DecodeBase64(text, wrongSize)) << size;
  }
}

}  // namespace
}  // namespace zarnx
