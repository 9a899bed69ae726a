/*
 * Tests the fixed 264-byte version record: a little-endian float version at offset 0, a 256-byte
 * address field from offset 4, and a signed 32-bit setup size at offset 260, decoded and encoded
 * back to the same bytes. The other tests cover how the setup file name is taken from the address
 * field and the checks on name, version, size and address. Each Check function returns an empty
 * string for an accepted value and a non-empty reason for a refused one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/version_record.h"

namespace zarnx {
namespace {

TEST(VersionRecord, DecodesTheLittleEndianLayout) {
  // Spaces pad the address field after the url; SetupFileName stops at two blanks, so the padding
  // is not part of the name.
  std::vector<std::uint8_t> bytes(264, ' ');
  // 1.5f = 0x3FC00000, SetupSize 5000 = 0x1388.
  bytes[0] = 0x00; bytes[1] = 0x00; bytes[2] = 0xC0; bytes[3] = 0x3F;
  const std::string url = "https://example.test/setup203.exe";
  std::copy(url.begin(), url.end(), bytes.begin() + 4);
  // 0x88, 0x13 little-endian is 0x1388 = 5000.
  bytes[260] = 0x88; bytes[261] = 0x13; bytes[262] = 0; bytes[263] = 0;

  const auto record = DecodeVersionRecord(bytes);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->version, 1.5f);
  EXPECT_EQ(record->setupSize, 5000);
  EXPECT_EQ(SetupAddress(*record), url);
  EXPECT_EQ(SetupFileName(*record), "setup203.exe");

  const auto encoded = EncodeVersionRecord(*record);
  // The round trip must rebuild the space padding too, since all 264 bytes are compared.
  EXPECT_TRUE(std::equal(encoded.begin(), encoded.end(), bytes.begin()));
}

TEST(VersionRecord, OnlyTheFirst264BytesCountAndFewerAreRefused) {
  // FF FF FF FF at offsets 260 to 263 reads as the signed value -1, and the 36 bytes past 264 are
  // ignored.
  std::vector<std::uint8_t> bytes(300, 0xFF);
  const auto record = DecodeVersionRecord(bytes);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->setupSize, -1);  // signed 32-bit
  // One byte short of 264 is refused, as is an empty input.
  EXPECT_FALSE(DecodeVersionRecord(std::span(bytes).first(263)));
  EXPECT_FALSE(DecodeVersionRecord({}));
}

TEST(VersionRecord, SetupFileNameFollowsTheLastSlashAndStopsAtTwoBlanks) {
  struct Case {
    std::string field;
    std::string name;
  };
  const Case cases[] = {
      {"http://h/a/b/setup203.exe", "setup203.exe"},
      {"setup.exe", "setup.exe"},                         // no slash: the whole field
      {"http://h/my setup.exe", "my setup.exe"},          // one blank belongs to the name
      {"http://h/setup.exe  trailing words", "setup.exe"},
      {"http://h/dir/", ""},
      {std::string(256, 'a'), std::string(256, 'a')},     // no padding at all
  };
  for (const auto& c : cases) {
    const auto record = MakeVersionRecord(1.0f, c.field, 1);
    EXPECT_EQ(SetupFileName(record), c.name) << c.field;
  }
  EXPECT_EQ(SetupAddress(MakeVersionRecord(1.0f, "https://h/s.exe", 1)), "https://h/s.exe");
}

TEST(VersionRecord, RefusesNamesThatChooseAnotherFolder) {
  const char* refused[] = {"", ".", "..", "..\\..\\evil.exe", "a\\b.exe", "C:evil.exe",
                           "setup..exe", "tab\there.exe", "nl\nx.exe", "del\x7f.exe"};
  for (const char* name : refused) EXPECT_FALSE(CheckSetupFileName(name).empty()) << name;
  const char* accepted[] = {"setup203.exe", "ZarnX Setup 2.0.exe", ".hidden", "setup.tar.gz"};
  // A leading dot and several dots are allowed as long as no ".." pair appears.
  for (const char* name : accepted) EXPECT_EQ(CheckSetupFileName(name), "") << name;
}

TEST(VersionRecord, RefusesTheUpdatersOwnFileNamesWhateverTheirCase) {
  const std::vector<std::string> own = {"ZarnXUpdateManager", "ZarnXUpdateManager.ini", "",
                                        "libZarnXEngine.so"};
  for (const char* name : {"ZarnXUpdateManager", "zarnxupdatemanager.INI", "LIBZARNXENGINE.SO"})
    EXPECT_FALSE(CheckSetupFileNameFree(name, own).empty()) << name;
  // Only whole names clash; a suffix or an extra character makes the name free.
  for (const char* name : {"ZarnXUpdateManager.exe.part", "setup.exe", "ZarnXUpdateManager2"})
    EXPECT_EQ(CheckSetupFileNameFree(name, own), "") << name;
}

TEST(VersionRecord, VersionMustBeAFinitePositiveNumber) {
  const float refused[] = {0.0f, -0.0f, -1.5f, std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
  for (const float version : refused) {
    EXPECT_FALSE(CheckVersionNumber(version).empty()) << version;
    EXPECT_FALSE(CheckVersionRecord(MakeVersionRecord(version, "https://h/s.exe", 5)).empty());
  }
  // The smallest positive denormal still counts as a positive finite version.
  for (const float version : {1.0f, 2.5f, std::numeric_limits<float>::denorm_min()})
    EXPECT_EQ(CheckVersionNumber(version), "") << version;
}

TEST(VersionRecord, SetupSizeMustBePositiveAndBelowTheCap) {
  EXPECT_FALSE(CheckSetupSize(0).empty());
  EXPECT_FALSE(CheckSetupSize(-5000).empty());
  EXPECT_FALSE(CheckSetupSize(kMaxSetupSize + 1).empty());
  // 0x7FFFFFFF, the largest int32 value, is refused as being above the cap.
  EXPECT_FALSE(CheckSetupSize(0x7FFFFFFF).empty());
  EXPECT_EQ(CheckSetupSize(1), "");
  EXPECT_EQ(CheckSetupSize(kMaxSetupSize), "");
}

TEST(VersionRecord, SetupAddressMustBeHttp) {
  EXPECT_EQ(CheckSetupAddress("https://example.test/s.exe"), "");
  // The scheme is matched without regard to case.
  EXPECT_EQ(CheckSetupAddress("HTTP://127.0.0.1/s.exe"), "");
  EXPECT_FALSE(CheckSetupAddress("").empty());
  EXPECT_FALSE(CheckSetupAddress("ftp://example.test/s.exe").empty());
  EXPECT_FALSE(CheckSetupAddress("file:///etc/passwd").empty());
  EXPECT_FALSE(CheckSetupAddress("https://example.test/a b.exe").empty());
  // The length is passed explicitly so the embedded NUL stays inside the string; such an address
  // is refused.
  EXPECT_FALSE(CheckSetupAddress(std::string("https://x/\0.exe", 14)).empty());
}

}  // namespace
}  // namespace zarnx
