#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTemporaryDir>

#include "core/ini_text.h"
#include "core/settings.h"
#include "core/settings_files.h"
#include "core/version_check.h"
#include "update_site.h"

namespace zarnx {
namespace {

TEST(Settings, IniValuesReadLikeTheProfileCalls) {
  const std::string text =
      "; comment\r\n"
      "[Other]\nUpdateURL=wrong\n"
      "[ settings ]\r\n"
      "  updateurl = https://example.test/a=b/ \r\n"
      "Empty=\n"
      "[Later]\nPublicKey=x\n";
  EXPECT_EQ(IniValue(text, "Settings", "UpdateURL"), "https://example.test/a=b/");
  EXPECT_EQ(IniValue(text, "SETTINGS", "Empty"), "");
  EXPECT_EQ(IniValue(text, "Settings", "PublicKey"), std::nullopt);
  EXPECT_EQ(IniValue(text, "Missing", "UpdateURL"), std::nullopt);
  EXPECT_EQ(IniValue("", "Settings", "UpdateURL"), std::nullopt);
}

TEST(Settings, SettingAValueKeepsEverythingElse) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"empty file", "", "[State]\nHighestSerial=7\n"},
      {"no such section", "[Settings]\nA=1\n", "[Settings]\nA=1\n\n[State]\nHighestSerial=7\n"},
      {"no final line feed", "[Settings]\nA=1", "[Settings]\nA=1\n\n[State]\nHighestSerial=7\n"},
      {"replaced in place, case kept elsewhere", "; me\n[state]\n highestserial = 3 \nB=2\n",
       "; me\n[state]\nHighestSerial=7\nB=2\n"},
      {"added after the section's last line", "[State]\nB=2\n\n[Settings]\nA=1\n",
       "[State]\nB=2\nHighestSerial=7\n\n[Settings]\nA=1\n"},
      {"CR LF file stays CR LF", "[State]\r\nHighestSerial=3\r\n[X]\r\n",
       "[State]\r\nHighestSerial=7\r\n[X]\r\n"},
      {"CR LF file gets CR LF lines", "[Settings]\r\nA=1\r\n",
       "[Settings]\r\nA=1\r\n\r\n[State]\r\nHighestSerial=7\r\n"},
      {"section at the very end", "[Settings]\nA=1\n[State]", "[Settings]\nA=1\n[State]\nHighestSerial=7\n"},
  };
  for (const auto& c : cases) {
    const std::string after = SetIniValue(c.before, "State", "HighestSerial", "7");
    EXPECT_EQ(after, c.after) << c.what;
    EXPECT_EQ(IniValue(after, "State", "HighestSerial"), "7") << c.what;
  }
}

TEST(Settings, Windows1252TextBecomesUtf8) {
  EXPECT_EQ(SettingsTextToUtf8("plain"), "plain");
  EXPECT_EQ(SettingsTextToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");              // already UTF-8
  EXPECT_EQ(SettingsTextToUtf8("caf\xE9"), "caf\xC3\xA9");                  // é
  EXPECT_EQ(SettingsTextToUtf8("\x80 \x9F"), "\xE2\x82\xAC \xC5\xB8");      // € Ÿ
  EXPECT_EQ(SettingsTextToUtf8("\xC0\x80"), "\xC3\x80\xE2\x82\xAC");        // overlong UTF-8 is not UTF-8
}

std::vector<std::string> ProblemsOf(const std::string& text, const std::string& fallback = "") {
  return ParseUpdaterSettings(text, fallback, "/opt/zarnx").problems;
}

TEST(Settings, ProblemsNameWhatIsWrong) {
  const std::string key = FormatPublicKey(GenerateKeyPair().publicKey);
  const std::string good = "[Settings]\nUpdateURL=https://h/z\nPublicKey=" + key + "\n";
  EXPECT_TRUE(ProblemsOf(good).empty());
  struct Case {
    std::string text;
    std::string problem;
  };
  const Case cases[] = {
      {"[Settings]\nPublicKey=" + key + "\n", "it names no update address (UpdateURL=)"},
      {"[Settings]\nUpdateURL=http://h/z\nPublicKey=" + key + "\n",
       "its UpdateURL \"http://h/z\" is not an https address"},
      {"[Settings]\nUpdateURL=https://h/z\n", "it names no maker's key (PublicKey=)"},
      {"[Settings]\nUpdateURL=https://h/z\nPublicKey= , \n", "it names no maker's key (PublicKey=)"},
      {"[Settings]\nUpdateURL=https://h/z\nPublicKey=" + key + ",abc\n",
       "its PublicKey holds \"abc\", which is not a key printed by zarnx-sign"},
      {good + "RootThreshold=2\n",
       "its RootThreshold \"2\" is not a number from 1 to the number of keys in PublicKey"},
      {good + "RootThreshold=0\n",
       "its RootThreshold \"0\" is not a number from 1 to the number of keys in PublicKey"},
  };
  for (const auto& c : cases) {
    const auto problems = ProblemsOf(c.text);
    ASSERT_EQ(problems.size(), 1u) << c.text;
    EXPECT_EQ(problems[0], c.problem);
  }
  // A long hostile value is cut short and its control characters hidden.
  const auto problems = ProblemsOf("[Settings]\nUpdateURL=ftp://" + std::string(200, 'x') + "\x1b[2J\n");
  ASSERT_FALSE(problems.empty());
  EXPECT_LT(problems[0].size(), 120u);
}

TEST(Settings, KeysLimitsAndTheSystemFileBeneathTheUsers) {
  const std::string a = FormatPublicKey(GenerateKeyPair().publicKey);
  const std::string b = FormatPublicKey(GenerateKeyPair().publicKey);
  const std::string system =
      "[Settings]\nUpdateURL=https://system/z\nPublicKey=" + a + "\nEngineComponent=engine.so\n"
      "CAFile=ca.pem\nDeadline=600\n[State]\nHighestSerial=50\n";
  const std::string user = "[Settings]\nPublicKey=" + a + ", " + b + "\nStallTimeout=5\n"
                           "MinimumSpeed=-3\n[State]\nHighestSerial=40\n";
  const UpdaterSettings settings = ParseUpdaterSettings(user, system, "/opt/zarnx");
  EXPECT_TRUE(settings.problems.empty());
  EXPECT_EQ(settings.updateUrl, "https://system/z");
  ASSERT_EQ(settings.publicKeys.size(), 2u);
  EXPECT_EQ(FormatPublicKey(settings.publicKeys[1]), b);
  EXPECT_EQ(settings.engineComponent, std::filesystem::path("/opt/zarnx/engine.so"));
  EXPECT_EQ(settings.extraCaFile, "/opt/zarnx/ca.pem");
  EXPECT_EQ(settings.limits.stallSeconds, 5);
  EXPECT_EQ(settings.limits.minimumBytesPerSecond, TransferLimits{}.minimumBytesPerSecond);
  EXPECT_EQ(settings.limits.deadlineSeconds, 600);
  EXPECT_EQ(settings.state.releaseSerial, 50u);  // the packager's floor holds
  EXPECT_EQ(ParseUpdaterSettings("", "", "/").limits.deadlineSeconds, kDefaultDeadlineSeconds);
}

// The state of the file under the newer keys wins whole (a root-signed recovery lowers serials);
// under the same keys the larger serial and the later signing time count.
TEST(Settings, StateOfTheUsersFileAndThePackagersFloor) {
  const auto state = [](const char* keys, const char* serial, const char* time) {
    return std::string("[State]\nKeysSerial=") + keys + "\nHighestSerial=" + serial +
           "\nSignedTime=" + time + "\n";
  };
  struct Case {
    const char* what;
    std::string user, packaged;
    std::uint64_t keys, serial;
    const char* time;
  };
  const Case cases[] = {
      {"same keys: the larger of each", state("1", "5", "2027-01-01T00:00:00Z"),
       state("1", "9", "2026-01-01T00:00:00Z"), 1, 9, "2027-01-01T00:00:00Z"},
      {"the user's file under newer keys, after a recovery", state("2", "1", "2026-06-01T00:00:00Z"),
       state("1", "900", "2030-01-01T00:00:00Z"), 2, 1, "2026-06-01T00:00:00Z"},
      {"the packager's file under newer keys", state("1", "50", "2027-01-01T00:00:00Z"),
       state("3", "7", "2026-01-01T00:00:00Z"), 3, 7, "2026-01-01T00:00:00Z"},
      {"no state at all", "", "", 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    const TrustState read = ParseUpdaterSettings(c.user, c.packaged, "/").state;
    EXPECT_EQ(read.keysSerial, c.keys) << c.what;
    EXPECT_EQ(read.releaseSerial, c.serial) << c.what;
    EXPECT_EQ(read.signedAt, c.time ? *ParseUtc(c.time) : 0) << c.what;
  }
}

// Root keys that replaced PublicKey= count only whole, and the state under newer root keys wins.
TEST(Settings, RememberedRootKeys) {
  const std::string a = FormatPublicKey(GenerateKeyPair().publicKey);
  const std::string b = FormatPublicKey(GenerateKeyPair().publicKey);
  const auto roots = [](const std::string& serial, const std::string& keys, const std::string& k) {
    return "[State]\nKeysSerial=1\nRootSerial=" + serial + "\nRootKeys=" + keys +
           "\nRootKeysThreshold=" + k + "\n";
  };
  struct Case {
    const char* what;
    std::string user, packaged;
    std::uint64_t rootSerial;
    std::size_t keys;
  };
  const Case cases[] = {
      {"two keys, two of them", roots("2", a + ", " + b, "2"), "", 2, 2},
      {"root serial 1 is the settings' own", roots("1", a, "1"), "", 0, 0},
      {"threshold above the keys", roots("2", a, "2"), "", 0, 0},
      {"a damaged key", roots("2", a + ", x" + b, "1"), "", 0, 0},
      {"no keys", roots("3", "", "1"), "", 0, 0},
      {"newer root keys win over newer keys", roots("2", a, "1"), "[State]\nKeysSerial=9\n", 2, 1},
      {"the packager's newer root keys win", roots("2", a, "1"), roots("3", b, "1"), 3, 1},
  };
  for (const auto& c : cases) {
    const TrustState read = ParseUpdaterSettings(c.user, c.packaged, "/").state;
    EXPECT_EQ(read.rootSerial, c.rootSerial) << c.what;
    EXPECT_EQ(read.roots.size(), c.keys) << c.what;
  }
  // Written and read back.
  QTemporaryDir dir;
  const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "u.ini";
  TrustState state;
  state.keysSerial = 4;
  state.rootSerial = 2;
  state.roots = {*ParsePublicKey(a), *ParsePublicKey(b)};
  state.rootThreshold = 2;
  ASSERT_TRUE(SaveTrustState(file, state));
  EXPECT_NE(test::ReadText(file).find("RootKeys=" + a + ", " + b + "\n"), std::string::npos);
  const TrustState read = ParseUpdaterSettings(test::ReadText(file), "", "/").state;
  EXPECT_EQ(read.rootSerial, 2u);
  EXPECT_EQ(read.roots, state.roots);
  EXPECT_EQ(read.rootThreshold, 2);
}

TEST(Settings, PortableCopyOrSystemInstall) {
  const auto portable = ChooseUpdaterPlaces("/home/u/zarnx", "ZarnXUpdateManager", true,
                                            "/home/u/.config", "/home/u/.cache");
  EXPECT_EQ(portable.settingsFile, std::filesystem::path("/home/u/zarnx/ZarnXUpdateManager.ini"));
  EXPECT_TRUE(portable.systemSettingsFile.empty());
  // Never the program's folder, not even for a portable copy.
  EXPECT_EQ(portable.downloadFolder, std::filesystem::path("/home/u/.cache/ZarnX/ZarnXUpdateManager"));

  const auto system = ChooseUpdaterPlaces("/usr/lib/zarnx", "ZarnXUpdateManager", false,
                                          "/home/u/.config", "/home/u/.cache");
  EXPECT_EQ(system.settingsFile, std::filesystem::path("/home/u/.config/ZarnX/ZarnXUpdateManager.ini"));
  EXPECT_EQ(system.systemSettingsFile, std::filesystem::path("/usr/lib/zarnx/ZarnXUpdateManager.ini"));
  EXPECT_EQ(system.downloadFolder, std::filesystem::path("/home/u/.cache/ZarnX/ZarnXUpdateManager"));
}

TEST(Settings, FilesAreReadNamedInProblemsAndWrittenWhole) {
  QTemporaryDir dir;
  const std::filesystem::path root = dir.path().toStdString();
  const auto places = ChooseUpdaterPlaces(root / "program", "ZarnXUpdateManager", false,
                                          root / "config", root / "cache");
  // Neither file: the problem names the user's file and the system's.
  UpdaterSettings settings = LoadUpdaterSettings(places);
  ASSERT_FALSE(settings.problems.empty());
  EXPECT_EQ(settings.problems[0], "the file does not exist");
  const std::string described = DescribeSettingsProblems(places, settings);
  EXPECT_NE(described.find(places.settingsFile.string()), std::string::npos) << described;
  EXPECT_NE(described.find(places.systemSettingsFile.string()), std::string::npos) << described;

  const std::string key = FormatPublicKey(GenerateKeyPair().publicKey);
  test::WriteText(places.systemSettingsFile,
                  "[Settings]\nUpdateURL=https://h/z\nPublicKey=" + key + "\nCAFile=missing.pem\n");
  settings = LoadUpdaterSettings(places);
  ASSERT_EQ(settings.problems.size(), 1u);
  EXPECT_NE(settings.problems[0].find("missing.pem"), std::string::npos);

  // The state goes to the user's file, created on demand; its other lines stay.
  TrustState state;
  state.releaseSerial = 1234;
  state.keysSerial = 2;
  ASSERT_TRUE(SaveTrustState(places.settingsFile, state));
  EXPECT_EQ(test::ReadText(places.settingsFile), "[State]\nHighestSerial=1234\nKeysSerial=2\n");
  test::WriteText(places.settingsFile, "; mine\n[State]\nHighestSerial=1\n");
  state.releaseSerial = 99;
  state.releaseDigest = DigestOf(test::Bytes("release"));
  state.signedAt = 1'800'000'000;
  ASSERT_TRUE(SaveTrustState(places.settingsFile, state));
  EXPECT_EQ(test::ReadText(places.settingsFile),
            "; mine\n[State]\nHighestSerial=99\nReleaseSHA256=" + DigestHex(*state.releaseDigest) +
                "\nKeysSerial=2\nSignedTime=2027-01-15T08:00:00Z\n");
  const TrustState read = LoadUpdaterSettings(places).state;
  EXPECT_EQ(read.releaseSerial, 99u);
  EXPECT_EQ(read.keysSerial, 2u);
  EXPECT_EQ(read.releaseDigest, state.releaseDigest);
  EXPECT_EQ(read.signedAt, state.signedAt);
}

TEST(Settings, VersionFileAddressAddsTheFixedName) {
  EXPECT_EQ(VersionFileAddress("https://h/z"), "https://h/z/ZARNX_VERSION.txt");
  EXPECT_EQ(VersionFileAddress("https://h/z/"), "https://h/z/ZARNX_VERSION.txt");
  EXPECT_EQ(VersionFileAddress("https://h/z/ZARNX_VERSION.txt"), "https://h/z/ZARNX_VERSION.txt");
}

}  // namespace
}  // namespace zarnx
