// zarnx-sign: what a maker needs to publish an engine update the updater will accept (see the
// updater's README for a walk through; `zarnx-sign` alone prints every command).
//
//   keygen, pubkey       a key pair; the secret half in a file for its owner only
//   record               the 264-byte version record for a setup file
//   keys                 the root's keys section: which keys sign releases and freshness
//   root                 new root keys, signed by the old and the new
//   release, refresh     the signed statement ZARNX_VERSION.txt.statement
//   verify               the updater's own verdict on the files
//   manifest, endorse    the statement of the earlier kind, for updaters of that kind
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/digest.h"
#include "core/http_transfer.h"
#include "core/manifest.h"
#include "core/signature.h"
#include "core/statement.h"
#include "core/trust.h"
#include "core/version_record.h"
#include "tools/sign_common.h"
#include "tools/sign_statement.h"

namespace {

using namespace zarnx;
using namespace zarnx::sign;

// Makes a fresh key pair, stores only the secret half in the named file and prints the public
// half. The secret is wiped from memory on every path once it exists: after a failed open, and
// after the write whether or not the write succeeded.
int KeyGen(const char* secretFile) {
  KeyPair pair = GenerateKeyPair();
  // O_EXCL: an existing key is never overwritten; 0600: the secret is for its owner only.
  const int fd = ::open(secretFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  // When the open fails, for example because the file already exists (O_EXCL), the new secret is
  // wiped before returning, so nothing of it is left behind.
  if (fd < 0) {
    Wipe(pair.secretKey);
    return Fail(std::string("cannot create ") + secretFile + ": " + std::strerror(errno));
  }
  // The fsync means success is reported only once the secret has reached the disk. The descriptor
  // is closed either way.
  const bool ok = WriteAll(fd, pair.secretKey.data(), pair.secretKey.size()) && ::fsync(fd) == 0;
  ::close(fd);
  Wipe(pair.secretKey);
  if (!ok) return Fail(std::string("cannot write ") + secretFile);
  // Stdout carries only the PublicKey= line and the notice goes to stderr, so redirecting stdout
  // captures the key line alone.
  std::cout << "PublicKey=" << FormatPublicKey(pair.publicKey) << "\n";
  std::cerr << "The secret key is in " << secretFile
            << ", readable and writable by you only (mode 600).\n"
               "Keep it that way, and keep a copy offline (see the updater's README): without\n"
               "it no update can be signed for the updaters that trust this key.\n";
  return 0;
}

// Derives the public key from the stored secret and prints it in the same PublicKey= form as
// keygen. A failed read returns 1 with no message here, and the secret is wiped after use.
int PubKey(const char* secretFile) {
  auto key = ReadSecretKey(secretFile);
  if (!key) return 1;
  std::cout << "PublicKey=" << FormatPublicKey(PublicKeyOf(*key)) << "\n";
  Wipe(*key);
  return 0;
}

// Checks every input before writing anything: version text, setup size, address length, the
// assembled record, the address scheme, then the setup file name. Only then is the encoded record
// written in one atomic step.
int MakeRecord(const char* outFile, const char* versionText, const char* url, const char* setupFile) {
  char* end = nullptr;
  // The whole text must parse as a number. For "1.5x", strtof stops at 'x', so *end is not '\0'
  // and the text is rejected.
  const float version = std::strtof(versionText, &end);
  if (end == versionText || *end != '\0') return Fail(std::string("not a version number: ") + versionText);
  if (auto why = CheckVersionNumber(version); !why.empty()) return Fail(why);
  std::error_code error;
  // The later 32-bit cast of the size relies on CheckSetupSize having accepted it.
  const auto size = std::filesystem::file_size(setupFile, error);
  if (error || !CheckSetupSize(static_cast<std::int64_t>(size)).empty())
    return Fail(std::string("setup file missing, empty or above the 1 GiB cap: ") + setupFile);
  // An address of exactly kSetupUrlSize bytes passes this check; only a longer one fails.
  if (std::strlen(url) > kSetupUrlSize) return Fail("setup address longer than 256 bytes");
  const VersionRecord record = MakeVersionRecord(version, url, static_cast<std::int32_t>(size));
  if (auto why = CheckVersionRecord(record); !why.empty()) return Fail(why);
  if (!IsAcceptedAddress(url))
    return Fail("the setup address must be an https address (plain http only on this computer)");
  // The setup file name derived from the record must not collide with any of the updater's own
  // file names.
  const std::vector<std::string> ownNames(std::begin(kUpdaterFileNames), std::end(kUpdaterFileNames));
  if (auto why = CheckSetupFileNameFree(SetupFileName(record), ownNames); !why.empty())
    return Fail(why);
  const auto bytes = EncodeVersionRecord(record);
  if (!WriteFileAtomically(outFile, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
    return Fail(std::string("cannot write ") + outFile);
  return 0;
}

// Here argv starts after the command: argv[0] is the record file, argv[1] the setup file, and the
// rest are options. --key and --endorsement accumulate. A repeated --serial, --expires or
// --expires-in keeps the last value, so the two expiry forms override each other. Every option
// except --insist consumes the next argument, and an unknown option prints usage.
int MakeManifest(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::filesystem::path recordFile = argv[0];
  const std::filesystem::path setupFile = argv[1];
  std::vector<std::string> keyFiles, endorsementFiles;
  std::optional<std::uint64_t> serial;
  std::optional<std::int64_t> expires;
  bool insist = false;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--insist") {
      insist = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (option == "--key") {
      keyFiles.push_back(value);
    } else if (option == "--endorsement") {
      endorsementFiles.push_back(value);
    } else if (option == "--serial") {
      char* end = nullptr;
      errno = 0;
      const unsigned long long number = std::strtoull(value, &end, 10);
      // A leading '-' is rejected because strtoull would wrap a negative number into a large
      // positive one. errno catches overflow, and zero and anything above kMaxSerial are refused.
      if (*value == '-' || end == value || *end != '\0' || errno != 0 || number == 0 || number > kMaxSerial)
        return Fail(std::string("not a serial (1 to 2^63-1): ") + value);
      serial = number;
    } else if (option == "--expires-in") {
      char* end = nullptr;
      const long days = std::strtol(value, &end, 10);
      if (end == value || *end != '\0' || days < 1 || days > 3660)
        return Fail(std::string("not a number of days (1 to 3660): ") + value);
      // For example, 30 days gives Now() + 2,592,000 seconds. The 3660-day cap keeps the product
      // well inside a long.
      expires = Now() + days * 86400;
    } else if (option == "--expires") {
      expires = ParseUtc(value);
      if (!expires) return Fail(std::string("not a time like 2030-01-31T12:00:00Z: ") + value);
    } else {
      return Usage();
    }
  }
  if (keyFiles.empty()) return Fail("manifest needs at least one --key SECRET_KEY_FILE");

  Manifest manifest;
  // Without an option, the expiry is kDefaultExpiryDays ahead. Beyond kDefaultMaxExpiryDays, the
  // expiry is accepted only with --insist.
  manifest.body.expires = expires.value_or(Now() + kDefaultExpiryDays * 86400);
  if (manifest.body.expires <= Now()) return Fail("the expiry time has already passed");
  if (manifest.body.expires > Now() + kDefaultMaxExpiryDays * 86400 && !insist)
    return Fail("an expiry more than " + std::to_string(kDefaultMaxExpiryDays) +
                " days ahead lets a replay reach back that far; add --insist if you mean it");

  // The serial only grows: the published one (this file's) is the floor, never overwritten by
  // a lower one.
  const std::filesystem::path out = recordFile.string() + kManifestSuffix;
  // With no published file the floor is 0. A published file that cannot be parsed stops the
  // command instead of being treated as 0, which could let the serial go down.
  std::uint64_t published = 0;
  if (auto text = ReadText(out, kMaxManifestSize)) {
    const ManifestParse parse = ParseManifest(*text);
    if (!parse.manifest) return Fail("the published " + out.string() + ": " + parse.error);
    published = parse.manifest->body.serial;
  }
  // The default is the larger of published+1 and the clock. With published 1700000000 and Now()
  // 1700000500, it gives 1700000500. A published serial ahead of the clock gives published+1. An
  // explicit --serial still has to beat the floor.
  manifest.body.serial = serial.value_or(std::max<std::uint64_t>(published + 1, Now()));
  if (manifest.body.serial <= published)
    return Fail(out.string() + " has serial " + std::to_string(published) +
                "; a new statement needs a higher one");

  // ReadText is capped at the record size, and the length check then demands exactly that many
  // bytes before the record is decoded.
  const auto record = ReadText(recordFile, kVersionRecordSize);
  if (!record || record->size() != kVersionRecordSize)
    return Fail("not a 264-byte version record: " + recordFile.string());
  const std::span<const std::uint8_t> recordBytes(
      reinterpret_cast<const std::uint8_t*>(record->data()), record->size());
  const auto recordDigest = DigestOf(recordBytes);
  std::int64_t setupSize = 0;
  const auto setupDigest = DigestFile(setupFile, setupSize);
  if (!recordDigest || !setupDigest) return Fail("cannot read " + setupFile.string());
  const VersionRecord decoded = *DecodeVersionRecord(recordBytes);
  // DigestFile reports the bytes it actually hashed, and the record's announced size must equal
  // that count.
  if (decoded.setupSize != setupSize)
    return Fail("the record announces " + std::to_string(decoded.setupSize) + " bytes, but " +
                setupFile.string() + " has " + std::to_string(setupSize));
  manifest.body.recordDigest = *recordDigest;
  manifest.body.setupSize = setupSize;
  manifest.body.setupDigest = *setupDigest;

  // Each endorsement is verified before it is carried. A file of up to 4096 bytes is read, and one
  // trailing newline is dropped before parsing.
  for (const auto& file : endorsementFiles) {
    // An endorsement file holds one "endorse" line.
    auto text = ReadText(file, 4096);
    if (text && !text->empty() && text->back() == '\n') text->pop_back();
    const auto endorsement = text ? ParseEndorsementLine(*text) : std::nullopt;
    if (!endorsement || !VerifyEndorsement(*endorsement))
      return Fail("not a valid endorsement file: " + file);
    manifest.endorsements.push_back(*endorsement);
  }
  // Every key signs the same finished body, so all of them sign one serial, expiry and digests.
  // Each secret is read, used once and wiped before the next is read.
  for (const auto& file : keyFiles) {
    auto key = ReadSecretKey(file);
    if (!key) return 1;
    manifest.signatures.push_back(SignManifestBody(manifest.body, *key));
    Wipe(*key);
  }
  if (!WriteFileAtomically(out, FormatManifest(manifest))) return Fail("cannot write " + out.string());
  std::cout << out.string() << ": serial " << manifest.body.serial << ", expires "
            << FormatUtc(manifest.body.expires) << "\n";
  return 0;
}

// The key text must parse to exactly one public key. The old secret signs that key, and the
// resulting line is written atomically.
int MakeEndorsement(const char* oldKeyFile, const char* newKeyText, const char* outFile) {
  const auto keys = ParseKeyList(newKeyText);
  if (!keys || keys->size() != 1) return Fail(std::string("not a public key: ") + newKeyText);
  auto oldKey = ReadSecretKey(oldKeyFile);
  if (!oldKey) return 1;
  const KeyEndorsement endorsement = Endorse(keys->front(), *oldKey);
  Wipe(*oldKey);
  if (!WriteFileAtomically(outFile, FormatEndorsementLine(endorsement))) return Fail(std::string("cannot write ") + outFile);
  return 0;
}

}  // namespace

namespace zarnx::sign {

// Returns 0 without doing anything when no manifest of the earlier kind exists. Otherwise it needs
// the statement written next to the record, whose freshness expiry becomes the manifest's only
// change to its body.
int RefreshLegacyManifest(const std::string& recordFile, const SecretKey& freshnessKey,
                          const Options& options) {
  const std::filesystem::path file = recordFile + kManifestSuffix;
  const auto text = ReadText(file, kMaxManifestSize);
  if (!text) return 0;  // no updaters of the earlier kind are served
  ManifestParse parse = ParseManifest(*text);
  if (!parse.manifest) return Fail(file.string() + ": " + parse.error);
  Manifest& manifest = *parse.manifest;
  // Same serial and body: only its expiry moves, as with the statement.
  std::string error;
  const auto statementText = ReadText(recordFile + kStatementSuffix, kMaxStatementSize);
  const auto statement = statementText ? ParseStatement(*statementText).statement : std::nullopt;
  if (!statement) return Fail("cannot read " + recordFile + kStatementSuffix);
  manifest.body.expires = statement->freshness.expires;
  const PublicKey freshness = PublicKeyOf(freshnessKey);
  // Each --legacy-endorsement replaces any endorsement already carried for the same key, so
  // refreshing again with the same file does not pile up duplicates.
  for (const std::string& endorsementFile : options.All("--legacy-endorsement")) {
    auto line = ReadText(endorsementFile, 4096);
    if (line && !line->empty() && line->back() == '\n') line->pop_back();
    const auto endorsement = line ? ParseEndorsementLine(*line) : std::nullopt;
    if (!endorsement || !VerifyEndorsement(*endorsement))
      return Fail("not a valid endorsement file: " + endorsementFile);
    manifest.endorsements.erase(std::remove_if(manifest.endorsements.begin(), manifest.endorsements.end(),
                                               [&](const KeyEndorsement& e) { return e.key == endorsement->key; }),
                                manifest.endorsements.end());
    manifest.endorsements.push_back(*endorsement);
  }
  // Updaters of the earlier kind trust the maker's first key, which is now a root key (or was,
  // before the root keys were replaced: the first root section's signers): they believe the
  // freshness key only through a root's endorsement of it.
  std::vector<PublicKey> roots;
  // Both the keys section's signers and every root section's signers count as roots, so a root key
  // used before the root keys were replaced still qualifies.
  for (const auto& line : statement->keys.signatures) roots.push_back(line.key);
  for (const RootSection& root : statement->keys.roots)
    for (const auto& line : root.signatures) roots.push_back(line.key);
  // An endorsement counts only if it is of the freshness key, verifies, and was made by one of
  // those root keys.
  const bool endorsed = std::any_of(manifest.endorsements.begin(), manifest.endorsements.end(),
                                    [&](const KeyEndorsement& e) {
                                      return e.key == freshness && VerifyEndorsement(e) &&
                                             std::find(roots.begin(), roots.end(), e.by) != roots.end();
                                    });
  // A freshness key that is itself a root key needs no endorsement. Otherwise this only warns, and
  // the manifest is still written.
  if (!endorsed && std::find(roots.begin(), roots.end(), freshness) == roots.end())
    Warn(file.string() + " is refreshed with the freshness key, but it carries no root key's "
         "endorsement of that key: updaters of the earlier kind will refuse it. Once, offline: "
         "zarnx-sign endorse ROOT_KEY_FILE " + FormatPublicKey(freshness) +
         " freshness.endorsement; then refresh with --legacy-endorsement freshness.endorsement");
  // The old signatures are dropped because they covered the previous expiry. The freshness key
  // alone signs the new body.
  manifest.signatures = {SignManifestBody(manifest.body, freshnessKey)};
  if (!WriteFileAtomically(file, FormatManifest(manifest))) return Fail("cannot write " + file.string());
  std::cout << file.string() << ": serial " << manifest.body.serial << ", expires "
            << FormatUtc(manifest.body.expires) << " (for updaters of the earlier kind)\n";
  return 0;
}

}  // namespace zarnx::sign

// The crypto library is started before any command runs. Commands with fixed arguments must match
// the count exactly, or usage is printed. manifest receives argv shifted past the command, while
// keys, root, release, refresh and verify receive main's full argc and argv.
int main(int argc, char** argv) {
  if (!InitCrypto()) return Fail("libsodium cannot start");
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "keygen" && argc == 3) return KeyGen(argv[2]);
  if (command == "pubkey" && argc == 3) return PubKey(argv[2]);
  if (command == "record" && argc == 6) return MakeRecord(argv[2], argv[3], argv[4], argv[5]);
  if (command == "manifest") return MakeManifest(argc - 2, argv + 2);
  if (command == "endorse" && argc == 5) return MakeEndorsement(argv[2], argv[3], argv[4]);
  if (command == "keys") return MakeKeys(argc, argv);
  if (command == "root") return RotateRoot(argc, argv);
  if (command == "release") return MakeRelease(argc, argv);
  if (command == "refresh") return Refresh(argc, argv);
  if (command == "verify") return Verify(argc, argv);
  return Usage();
}
