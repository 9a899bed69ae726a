// zarnx-sign's commands for the signed statement (core/statement.h): the root's keys section,
// a release, the weekly refresh, and `verify`, which runs the updater's own checks.
#include "tools/sign_statement.h"

#include <algorithm>
#include <iostream>

#include "core/manifest.h"
#include "core/statement.h"
#include "core/statement_trust.h"
#include "core/version_check.h"
#include "core/version_record.h"
#include "tools/sign_common.h"

namespace zarnx::sign {
namespace {

constexpr long kMaxKeyDays = 3660;

std::string StatementPath(const std::string& recordFile) { return recordFile + kStatementSuffix; }

std::optional<std::vector<PublicKey>> KeysOfOption(const Options& options, const std::string& name) {
  std::vector<PublicKey> keys;
  for (const std::string& text : options.All(name)) {
    const auto parsed = ParseKeyList(text);
    if (!parsed) {
      Fail("not a public key: " + name + " " + text);
      return std::nullopt;
    }
    keys.insert(keys.end(), parsed->begin(), parsed->end());
  }
  return keys;
}

std::optional<std::uint64_t> SerialOption(const Options& options) {
  const auto text = options.One("--serial");
  if (!text) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long number = std::strtoull(text->c_str(), &end, 10);
  if (text->front() == '-' || end == text->c_str() || *end != '\0' || errno != 0 || number == 0 ||
      number > kMaxSerial)
    return 0;  // refused by the caller
  return number;
}

// How long a freshness signature is to be believed: 7 days unless said; above 30 only with
// --insist, and never above what the keys section allows.
std::optional<long> ExpiryDays(const Options& options, const KeysSection& keys) {
  const int allowed = keys.maxExpiryDays > 0 ? keys.maxExpiryDays : kDefaultMaxExpiryDays;
  const auto days = DaysOption(options, "--expires-in", kDefaultExpiryDays, kLongestMaxExpiryDays);
  if (!days) return std::nullopt;
  if (*days > kDefaultMaxExpiryDays && !options.Has("--insist")) {
    Fail("an expiry of " + std::to_string(*days) + " days lets a replay reach back that far for "
         "every new install; the most without --insist is " +
         std::to_string(kDefaultMaxExpiryDays));
    return std::nullopt;
  }
  if (*days > allowed) {
    Fail("the keys allow at most " + std::to_string(allowed) + " days (max-expiry-days); asked for " +
         std::to_string(*days));
    return std::nullopt;
  }
  return days;
}

// When the statement says it was signed: now, or the past time given with --signed-at. Ed25519
// signatures are deterministic, so the same keys, files, serial and time make a statement again
// byte for byte: a maker can prove that what a site serves is what was signed then. A time to
// come is refused: updaters that saw it would refuse every statement signed before it.
std::optional<std::int64_t> SigningTime(const Options& options) {
  const auto text = options.One("--signed-at");
  if (!text) return Now();
  const auto when = ParseUtc(*text);
  if (!when) {
    Fail("not a time in UTC as YYYY-MM-DDTHH:MM:SSZ (from the year 2000): --signed-at " + *text);
    return std::nullopt;
  }
  if (*when > Now()) {
    Fail("--signed-at " + *text + " is later than this computer's clock says it is now; updaters "
         "that see it would refuse every statement signed before that time");
    return std::nullopt;
  }
  return when;
}

bool Endorsed(const KeysSection& keys, KeyRole role, const PublicKey& key, std::int64_t now) {
  for (const RoleKey& listed : keys.keys)
    if (listed.role == role && listed.key == key && now < listed.expires) return true;
  return false;
}

std::optional<Statement> ReadStatementFile(const std::string& path, std::string& error) {
  const auto text = ReadPublished(path, kMaxStatementSize, "", error);
  if (!text) return std::nullopt;
  if (text->empty()) {
    error = "no statement at " + path;
    return std::nullopt;
  }
  auto parse = ParseStatement(*text);
  if (!parse.statement) error = path + ": " + parse.error;
  return parse.statement;
}

int SignFreshnessAndWrite(Statement& statement, const SecretKey& freshnessKey, std::int64_t signedAt,
                          long days, const std::string& out) {
  statement.freshness.signedAt = signedAt;
  statement.freshness.expires = signedAt + days * 86400;
  if (statement.freshness.expires <= Now())
    Warn("this statement expired on " + FormatUtc(statement.freshness.expires) +
         "; updaters refuse it (UPDATE RECORD EXPIRED) until it is refreshed");
  statement.freshness.signatures = {SignMessage(FreshnessMessage(statement), freshnessKey)};
  const std::string text = FormatStatement(statement);
  if (text.size() > kMaxStatementSize)
    return Fail("the statement would hold " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(kMaxStatementSize) + " updaters read (fewer keys or root sets)");
  if (!WriteFileAtomically(out, text)) return Fail("cannot write " + out);
  std::cout << out << ": keys serial " << statement.keys.serial << ", release serial "
            << statement.release.serial << ", signed " << FormatUtc(statement.freshness.signedAt)
            << ", expires " << FormatUtc(statement.freshness.expires) << "\n";
  return 0;
}

// The key expiring before the statement it signs would: the updater then stops believing it
// early, which is worth saying while there is time to publish newer keys.
void WarnOfEndingKeys(const KeysSection& keys, std::int64_t until) {
  for (const RoleKey& key : keys.keys)
    if (key.expires < until + 30 * 86400)
      Warn(std::string("the ") + RoleName(key.role) + " key " + FormatPublicKey(key.key) +
           " is endorsed only until " + FormatUtc(key.expires) + "; publish newer keys before then");
}

}  // namespace

int MakeKeys(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string keysFile = argv[2];
  const auto options = ReadOptions(argc, argv, 3,
                                   {"--root", "--release", "--freshness", "--expires-in",
                                    "--serial", "--max-expiry-days"},
                                   {"--insist", "--reset-serials"});
  if (!options) return Usage();
  const auto release = KeysOfOption(*options, "--release");
  const auto freshness = KeysOfOption(*options, "--freshness");
  if (!release || !freshness) return 1;
  if (release->empty() || freshness->empty() || options->All("--root").empty())
    return Fail("keys needs --root ROOT_KEY_FILE, --release PUBLIC_KEY and --freshness PUBLIC_KEY");
  const auto days = DaysOption(*options, "--expires-in", kDefaultKeyDays, kMaxKeyDays);
  if (!days) return 1;

  KeysSection keys;
  std::uint64_t previous = 0;
  if (auto text = ReadText(keysFile, kMaxStatementSize)) {
    std::string error;
    const auto old = ParseKeysSection(*text, &error);
    if (!old) return Fail(keysFile + " is not a keys file: " + error);
    previous = old->serial;
    keys.roots = old->roots;  // the root keys' history travels with every keys section
  }
  const auto serial = SerialOption(*options);
  if (serial && *serial == 0) return Fail("not a serial (1 to 2^63-1): " + *options->One("--serial"));
  keys.serial = serial.value_or(previous + 1);
  if (keys.serial <= previous)
    return Fail(keysFile + " has keys serial " + std::to_string(previous) +
                "; new keys need a higher one (updaters refuse the older keys from then on)");
  for (const auto& key : *release) keys.keys.push_back({KeyRole::Release, key, Now() + *days * 86400});
  for (const auto& key : *freshness) keys.keys.push_back({KeyRole::Freshness, key, Now() + *days * 86400});
  if (keys.keys.size() > kMaxStatementKeys) return Fail("too many keys");
  if (auto maxDays = options->One("--max-expiry-days")) {
    const auto allowed = DaysOption(*options, "--max-expiry-days", 0, kLongestMaxExpiryDays);
    if (!allowed) return 1;
    if (*allowed > kDefaultMaxExpiryDays && !options->Has("--insist"))
      return Fail("more than " + std::to_string(kDefaultMaxExpiryDays) +
                  " days of belief lets a replay reach back that far for every new install; "
                  "add --insist if you mean it");
    keys.maxExpiryDays = static_cast<int>(*allowed);
  }
  keys.resetSerials = options->Has("--reset-serials");
  for (const std::string& file : options->All("--root")) {
    auto root = ReadSecretKey(file);
    if (!root) return 1;
    keys.signatures.push_back(SignMessage(KeysMessage(keys), *root));
    Wipe(*root);
  }
  if (!keys.roots.empty()) {
    const RootSection& newest = keys.roots.back();
    std::size_t counted = 0;
    for (const auto& line : keys.signatures)
      counted += std::find(newest.keys.begin(), newest.keys.end(), line.key) != newest.keys.end();
    if (counted < static_cast<std::size_t>(newest.threshold))
      return Fail(keysFile + " names root keys of root serial " + std::to_string(newest.serial) +
                  "; --root must give " + std::to_string(newest.threshold) + " of them");
  }
  if (!WriteFileAtomically(keysFile, FormatKeysSection(keys))) return Fail("cannot write " + keysFile);
  std::cout << keysFile << ": keys serial " << keys.serial << ", " << keys.keys.size()
            << " keys endorsed until " << FormatUtc(Now() + *days * 86400)
            << (keys.resetSerials ? ", resets the release serial and signing time" : "") << "\n";
  return 0;
}

int RotateRoot(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string keysFile = argv[2];
  const auto options = ReadOptions(argc, argv, 3, {"--old", "--new", "--threshold"}, {});
  if (!options) return Usage();
  if (options->All("--old").empty() || options->All("--new").empty())
    return Fail("root needs --old ROOT_KEY_FILE (the root keys trusted now) and --new ROOT_KEY_FILE");
  const auto text = ReadText(keysFile, kMaxStatementSize);
  std::string error;
  auto keys = text ? ParseKeysSection(*text, &error) : std::nullopt;
  if (!keys) return Fail("not a keys file: " + keysFile + (error.empty() ? "" : ": " + error));
  if (keys->roots.size() == kMaxRootSections)
    return Fail(keysFile + " already holds " + std::to_string(kMaxRootSections) + " root sets, the most a statement carries");

  // The keys trusted now: the newest root set, or those that signed the keys section (the
  // settings' keys; the updater checks their threshold).
  std::vector<PublicKey> current;
  std::size_t needed = 1;
  if (!keys->roots.empty()) {
    current = keys->roots.back().keys;
    needed = static_cast<std::size_t>(keys->roots.back().threshold);
  } else {
    for (const auto& line : keys->signatures) current.push_back(line.key);
  }
  RootSection root;
  root.serial = keys->roots.empty() ? 2 : keys->roots.back().serial + 1;
  std::vector<SecretKey> oldKeys, newKeys;
  auto readAll = [](const std::vector<std::string>& files, std::vector<SecretKey>& out) {
    for (const std::string& file : files) {
      auto key = ReadSecretKey(file);
      if (!key) return false;
      out.push_back(*key);
      Wipe(*key);
    }
    return true;
  };
  auto wipeAll = [&] {
    for (auto& key : oldKeys) Wipe(key);
    for (auto& key : newKeys) Wipe(key);
  };
  if (!readAll(options->All("--old"), oldKeys) || !readAll(options->All("--new"), newKeys)) {
    wipeAll();
    return 1;
  }
  std::size_t oldCounted = 0;
  for (const auto& key : oldKeys)
    oldCounted += std::find(current.begin(), current.end(), PublicKeyOf(key)) != current.end();
  for (const auto& key : newKeys)
    if (std::find(root.keys.begin(), root.keys.end(), PublicKeyOf(key)) == root.keys.end())
      root.keys.push_back(PublicKeyOf(key));
  long threshold = 1;
  if (auto text = options->One("--threshold")) {
    char* end = nullptr;
    threshold = std::strtol(text->c_str(), &end, 10);
    if (end == text->c_str() || *end != '\0') threshold = 0;  // refused below
  }
  if (oldCounted < needed || oldCounted != oldKeys.size()) {
    wipeAll();
    return Fail("--old must give " + std::to_string(needed) + " of the root keys that signed " + keysFile +
                " (and only those)");
  }
  if (root.keys.size() > kMaxRootKeys || threshold < 1 || threshold > static_cast<long>(root.keys.size())) {
    wipeAll();
    return Fail("the new root set needs 1 to " + std::to_string(kMaxRootKeys) +
                " keys and a --threshold from 1 to their number");
  }
  if (keys->serial >= kMaxSerial) {
    wipeAll();
    return Fail("the keys serial is at its maximum");
  }
  root.threshold = static_cast<int>(threshold);
  for (const auto& key : oldKeys) root.signatures.push_back(SignMessage(RootMessage(root), key));
  for (const auto& key : newKeys) root.signatures.push_back(SignMessage(RootMessage(root), key));
  keys->roots.push_back(root);
  // The keys section as it was, under the next keys serial, signed by the new root keys only.
  keys->serial += 1;
  keys->resetSerials = false;
  keys->signatures.clear();
  for (const auto& key : newKeys) keys->signatures.push_back(SignMessage(KeysMessage(*keys), key));
  wipeAll();
  if (!WriteFileAtomically(keysFile, FormatKeysSection(*keys))) return Fail("cannot write " + keysFile);
  std::cout << keysFile << ": root serial " << root.serial << " (" << root.keys.size()
            << " keys, threshold " << root.threshold << "), keys serial " << keys->serial
            << "; from now on keys --root takes the new root keys\n";
  return 0;
}

int MakeRelease(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string recordFile = argv[2];
  const std::string setupFile = argv[3];
  const auto options = ReadOptions(argc, argv, 4,
                                   {"--keys", "--key", "--freshness-key", "--serial", "--expires-in",
                                    "--published", "--ca-file", "--signed-at"},
                                   {"--insist"});
  if (!options) return Usage();
  const auto keysFile = options->One("--keys");
  const auto releaseFile = options->One("--key");
  const auto freshnessFile = options->One("--freshness-key");
  if (!keysFile || !releaseFile || !freshnessFile)
    return Fail("release needs --keys KEYS_FILE, --key RELEASE_KEY_FILE and --freshness-key FILE");

  const auto keysText = ReadText(*keysFile, kMaxStatementSize);
  std::string error;
  const auto keys = keysText ? ParseKeysSection(*keysText, &error) : std::nullopt;
  if (!keys) return Fail("not a keys file: " + *keysFile + (error.empty() ? "" : ": " + error));
  const auto days = ExpiryDays(*options, *keys);
  const auto signedAt = SigningTime(*options);
  if (!days || !signedAt) return 1;

  // The record and the setup file: what every updater would refuse is not signed.
  const auto record = ReadText(recordFile, kVersionRecordSize);
  if (!record || record->size() != kVersionRecordSize)
    return Fail("not a 264-byte version record: " + recordFile);
  const std::span<const std::uint8_t> recordBytes(
      reinterpret_cast<const std::uint8_t*>(record->data()), record->size());
  const VersionRecord decoded = *DecodeVersionRecord(recordBytes);
  const std::vector<std::string> ownNames(std::begin(kUpdaterFileNames), std::end(kUpdaterFileNames));
  if (auto why = CheckOffer(decoded, ownNames); !why.empty()) return Fail(why);
  std::int64_t setupSize = 0;
  const auto setupDigest = DigestFile(setupFile, setupSize);
  if (!setupDigest) return Fail("cannot read " + setupFile);
  if (decoded.setupSize != setupSize)
    return Fail("the record announces " + std::to_string(decoded.setupSize) + " bytes, but " +
                setupFile + " has " + std::to_string(setupSize));

  // What is published now: the new statement must be newer in every respect.
  const std::string published = options->One("--published").value_or(StatementPath(recordFile));
  const auto publishedText =
      ReadPublished(published, kMaxStatementSize, options->One("--ca-file").value_or(""), error);
  if (!publishedText) return Fail(error);
  std::uint64_t floor = 0;
  if (!publishedText->empty()) {
    const StatementParse parse = ParseStatement(*publishedText);
    if (!parse.statement) return Fail("the published statement " + published + ": " + parse.error);
    const Statement& before = *parse.statement;
    if (keys->serial < before.keys.serial)
      return Fail("the published statement has keys serial " + std::to_string(before.keys.serial) +
                  ", newer than " + *keysFile + " (" + std::to_string(keys->serial) + ")");
    const bool reset = keys->resetSerials && keys->serial > before.keys.serial;
    if (!reset) {
      floor = before.release.serial;
      if (*signedAt < before.freshness.signedAt)
        return Fail("the published statement was signed on " + FormatUtc(before.freshness.signedAt) +
                    ", later than the new one would be (" + FormatUtc(*signedAt) +
                    "); updaters would refuse the new one as older (set the clock right, or "
                    "recover with keys --reset-serials)");
    }
  }
  const auto serial = SerialOption(*options);
  if (serial && *serial == 0) return Fail("not a serial (1 to 2^63-1): " + *options->One("--serial"));
  if (!serial && floor == kMaxSerial)
    return Fail("the published serial is at its maximum; recover with keys --reset-serials");
  Statement statement;
  statement.keys = *keys;
  statement.release.serial = serial.value_or(floor + 1);
  if (statement.release.serial <= floor)
    return Fail("the published statement " + published + " has release serial " +
                std::to_string(floor) + "; a new one needs a higher serial (updaters refuse "
                "a lower one as a replay and an equal one with other files as a conflict)");
  statement.release.recordDigest = *DigestOf(recordBytes);
  statement.release.setupSize = setupSize;
  statement.release.setupDigest = *setupDigest;

  auto releaseKey = ReadSecretKey(*releaseFile);
  if (!releaseKey) return 1;
  const PublicKey releasePublic = PublicKeyOf(*releaseKey);
  statement.release.signatures = {SignMessage(ReleaseMessage(statement.release), *releaseKey)};
  Wipe(*releaseKey);
  if (!Endorsed(*keys, KeyRole::Release, releasePublic, *signedAt))
    return Fail(*releaseFile + " is not a release key that " + *keysFile + " endorses (at " +
                FormatUtc(*signedAt) + ")");
  auto freshnessKey = ReadSecretKey(*freshnessFile);
  if (!freshnessKey) return 1;
  if (!Endorsed(*keys, KeyRole::Freshness, PublicKeyOf(*freshnessKey), *signedAt)) {
    Wipe(*freshnessKey);
    return Fail(*freshnessFile + " is not a freshness key that " + *keysFile + " endorses (at " +
                FormatUtc(*signedAt) + ")");
  }
  WarnOfEndingKeys(*keys, *signedAt + *days * 86400);
  const int result =
      SignFreshnessAndWrite(statement, *freshnessKey, *signedAt, *days, StatementPath(recordFile));
  Wipe(*freshnessKey);
  return result;
}

int Refresh(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string recordFile = argv[2];
  const auto options = ReadOptions(argc, argv, 3,
                                   {"--key", "--expires-in", "--legacy-endorsement", "--signed-at"},
                                   {"--insist"});
  if (!options) return Usage();
  const auto keyFile = options->One("--key");
  if (!keyFile) return Fail("refresh needs --key FRESHNESS_KEY_FILE");
  std::string error;
  auto statement = ReadStatementFile(StatementPath(recordFile), error);
  if (!statement) return Fail(error);
  const auto days = ExpiryDays(*options, statement->keys);
  const auto signedAt = SigningTime(*options);
  if (!days || !signedAt) return 1;
  if (*signedAt < statement->freshness.signedAt)
    return Fail("the statement was signed on " + FormatUtc(statement->freshness.signedAt) +
                ", later than the refresh would be (" + FormatUtc(*signedAt) +
                "); updaters would refuse the refresh as older");
  auto key = ReadSecretKey(*keyFile);
  if (!key) return 1;
  if (!Endorsed(statement->keys, KeyRole::Freshness, PublicKeyOf(*key), *signedAt)) {
    Wipe(*key);
    return Fail(*keyFile + " is not a freshness key that the statement's keys endorse (at " +
                FormatUtc(*signedAt) + ")");
  }
  WarnOfEndingKeys(statement->keys, *signedAt + *days * 86400);
  int result = SignFreshnessAndWrite(*statement, *key, *signedAt, *days, StatementPath(recordFile));
  if (result == 0) result = RefreshLegacyManifest(recordFile, *key, *options);
  Wipe(*key);
  return result;
}

int Verify(int argc, char** argv) {
  // The keys as the settings write them, pasted with or without quotes ("PublicKey=A, B" arrives
  // as two arguments without them), then the record and the setup file.
  std::vector<PublicKey> roots;
  int at = 2;
  for (; at < argc; ++at) {
    const auto keys = ParseKeyList(argv[at]);
    if (!keys) break;
    roots.insert(roots.end(), keys->begin(), keys->end());
  }
  if (roots.empty()) return at < argc ? Fail(std::string("not a public key: ") + argv[at]) : Usage();
  std::vector<std::string> files;
  for (; at < argc && std::string(argv[at]).rfind("--", 0) != 0; ++at) files.push_back(argv[at]);
  const auto options = ReadOptions(argc, argv, at, {"--threshold"}, {});
  if (!options || files.empty() || files.size() > 2) return Usage();
  StatementPolicy policy;
  policy.roots = roots;
  if (auto k = options->One("--threshold")) policy.rootThreshold = std::atoi(k->c_str());
  if (policy.rootThreshold < 1 || policy.rootThreshold > static_cast<int>(roots.size()))
    return Fail("the threshold must be from 1 to the number of keys");
  policy.now = Now();

  const std::string& recordFile = files[0];
  const auto record = ReadText(recordFile, kVersionRecordSize);
  if (!record) return Fail("cannot read " + recordFile);
  const std::span<const std::uint8_t> recordBytes(
      reinterpret_cast<const std::uint8_t*>(record->data()), record->size());
  const auto text = ReadText(StatementPath(recordFile), kMaxStatementSize + 1);
  std::string state, reason;
  if (!text && DecodeVersionRecord(recordBytes)) {
    state = kStateNotTrusted;
    reason = ReadText(recordFile + kManifestSuffix, 64)
                 ? "only a signed statement of the earlier kind (" + recordFile + kManifestSuffix +
                       ") is there, which updaters of this kind no longer accept"
                 : "there is no signed statement (" + StatementPath(recordFile) + ")";
  } else {
    const CheckReport report = CheckVersionBytes(recordBytes, text.value_or(""), policy);
    state = OutcomeState(report.outcome);
    reason = report.reason;
    const std::vector<std::string> ownNames(std::begin(kUpdaterFileNames), std::end(kUpdaterFileNames));
    if (report.outcome == CheckOutcome::Trusted) {
      if (auto why = CheckOffer(report.record, ownNames); !why.empty()) {
        state = kStateRecordInvalid;
        reason = why;
      } else if (files.size() == 2) {
        std::int64_t size = 0;
        const auto digest = DigestFile(files[1], size);
        if (!digest) return Fail("cannot read " + files[1]);
        if (size != report.release.setupSize || *digest != report.release.setupDigest) {
          state = "DOWNLOAD FAILED..";
          reason = files[1] + " is not the setup file the statement signs";
        }
      }
      if (state.empty())
        std::cout << StatementPath(recordFile) << ": release serial " << report.release.serial
                  << ", keys serial " << report.accepted.keysSerial << ", root serial "
                  << std::max<std::uint64_t>(report.accepted.rootSerial, 1) << ", signed "
                  << FormatUtc(report.accepted.signedAt) << "\n";
    }
  }
  if (!state.empty()) {
    std::cout << "BAD: " << state << ": " << reason << "\n";
    return 1;
  }
  std::cout << "good: an updater trusting these keys accepts these files\n";
  return 0;
}

}  // namespace zarnx::sign
