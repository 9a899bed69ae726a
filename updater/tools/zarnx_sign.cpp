// zarnx-sign: what a maker needs to publish an engine update the updater will accept.
//
//   zarnx-sign keygen SECRET_KEY_FILE
//       creates a key pair; the secret key goes to a new file readable only by its owner, the
//       public key is printed as the "PublicKey=" line for the updater's settings file
//   zarnx-sign pubkey SECRET_KEY_FILE
//       prints the "PublicKey=" line of an existing secret key file
//   zarnx-sign record OUT_FILE VERSION SETUP_URL SETUP_FILE
//       writes the 264-byte version record for SETUP_FILE (its size is taken from the file)
//   zarnx-sign manifest RECORD_FILE SETUP_FILE --key SECRET_KEY_FILE [--key ...]
//                       [--endorsement FILE ...] [--serial N]
//                       [--expires-in DAYS | --expires YYYY-MM-DDTHH:MM:SSZ]
//       writes RECORD_FILE.manifest, the signed statement binding the record to the setup file;
//       the serial defaults to the current time in seconds (so it grows by itself), the expiry
//       to 14 days from now
//   zarnx-sign endorse OLD_SECRET_KEY_FILE NEW_PUBLIC_KEY OUT_FILE
//       writes the old key's endorsement of a new key, for `manifest --endorsement`
//   zarnx-sign verify PUBLIC_KEY[,PUBLIC_KEY...] RECORD_FILE [SETUP_FILE]
//       checks RECORD_FILE.manifest as the updater would; PUBLIC_KEY may be given as the
//       "PublicKey=..." line keygen printed
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
#include "core/trust.h"
#include "core/version_record.h"

namespace {

using namespace zarnx;

constexpr long kDefaultExpiryDays = 14;

int Usage() {
  std::cerr << "usage:\n"
               "  zarnx-sign keygen SECRET_KEY_FILE\n"
               "  zarnx-sign pubkey SECRET_KEY_FILE\n"
               "  zarnx-sign record OUT_FILE VERSION SETUP_URL SETUP_FILE\n"
               "  zarnx-sign manifest RECORD_FILE SETUP_FILE --key SECRET_KEY_FILE [--key ...]\n"
               "                      [--endorsement FILE ...] [--serial N]\n"
               "                      [--expires-in DAYS | --expires YYYY-MM-DDTHH:MM:SSZ]\n"
               "  zarnx-sign endorse OLD_SECRET_KEY_FILE NEW_PUBLIC_KEY OUT_FILE\n"
               "  zarnx-sign verify PUBLIC_KEY[,PUBLIC_KEY...] RECORD_FILE [SETUP_FILE]\n";
  return 2;
}

int Fail(const std::string& message) {
  std::cerr << "zarnx-sign: " << message << "\n";
  return 1;
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes a published file as a whole: a web server serving the folder meanwhile sees the old
// file or the new one, never half of one.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path temporary = path.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

// SHA-256 of a whole file in fixed pieces, so files of any size need constant memory.
std::optional<DigestValue> DigestFile(const std::filesystem::path& path, std::int64_t& size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Digest digest;
  std::vector<char> buffer(1 << 20);
  size = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    digest.Update({reinterpret_cast<const std::uint8_t*>(buffer.data()), got});
    size += static_cast<std::int64_t>(got);
  }
  if (!in.eof()) return std::nullopt;
  return digest.Finish();
}

std::optional<std::string> ReadText(const std::filesystem::path& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  std::istreambuf_iterator<char> it(in), end;
  for (; it != end && text.size() <= limit; ++it) text.push_back(*it);
  if (text.size() > limit) return std::nullopt;
  return text;
}

// The secret key file: exactly 64 bytes, and, like an ssh key, refused when others may read it.
std::optional<SecretKey> ReadSecretKey(const char* file) {
  const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail(std::string("cannot open ") + file + ": " + std::strerror(errno));
    return std::nullopt;
  }
  struct stat info {};
  SecretKey key{};
  std::uint8_t extra = 0;
  const bool statted = ::fstat(fd, &info) == 0;
  const bool read = statted && ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                    ::read(fd, &extra, 1) == 0;
  ::close(fd);
  if (statted && (info.st_mode & 077) != 0) {
    Wipe(key);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(info.st_mode & 0777));
    Fail(std::string("the secret key file ") + file + " may be read by others (mode " + mode +
         "); it must be readable by its owner only: chmod 600 " + file);
    return std::nullopt;
  }
  if (!read) {
    Wipe(key);
    Fail(std::string("not a secret key file: ") + file);
    return std::nullopt;
  }
  return key;
}

// Keys as the tool prints them ("PublicKey=..."), bare, or several separated by commas.
std::optional<std::vector<PublicKey>> ParseKeyList(std::string text) {
  if (text.rfind("PublicKey=", 0) == 0) text.erase(0, 10);
  std::vector<PublicKey> keys;
  for (std::size_t at = 0; at <= text.size();) {
    const auto comma = std::min(text.find(',', at), text.size());
    const auto key = ParsePublicKey(std::string_view(text).substr(at, comma - at));
    if (!key) return std::nullopt;
    keys.push_back(*key);
    at = comma + 1;
  }
  return keys;
}

int KeyGen(const char* secretFile) {
  KeyPair pair = GenerateKeyPair();
  // O_EXCL: an existing key is never overwritten; 0600: the secret is for its owner only.
  const int fd = ::open(secretFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    Wipe(pair.secretKey);
    return Fail(std::string("cannot create ") + secretFile + ": " + std::strerror(errno));
  }
  const bool ok = WriteAll(fd, pair.secretKey.data(), pair.secretKey.size()) && ::fsync(fd) == 0;
  ::close(fd);
  Wipe(pair.secretKey);
  if (!ok) return Fail(std::string("cannot write ") + secretFile);
  std::cout << "PublicKey=" << FormatPublicKey(pair.publicKey) << "\n";
  std::cerr << "The secret key is in " << secretFile
            << ", readable and writable by you only (mode 600).\n"
               "Keep it that way, and keep a copy offline (see the updater's README): without\n"
               "it no update can be signed for the updaters that trust this key.\n";
  return 0;
}

int PubKey(const char* secretFile) {
  auto key = ReadSecretKey(secretFile);
  if (!key) return 1;
  std::cout << "PublicKey=" << FormatPublicKey(PublicKeyOf(*key)) << "\n";
  Wipe(*key);
  return 0;
}

int MakeRecord(const char* outFile, const char* versionText, const char* url, const char* setupFile) {
  char* end = nullptr;
  const float version = std::strtof(versionText, &end);
  if (end == versionText || *end != '\0') return Fail(std::string("not a version number: ") + versionText);
  if (auto why = CheckVersionNumber(version); !why.empty()) return Fail(why);
  std::error_code error;
  const auto size = std::filesystem::file_size(setupFile, error);
  if (error || !CheckSetupSize(static_cast<std::int64_t>(size)).empty())
    return Fail(std::string("setup file missing, empty or above the 1 GiB cap: ") + setupFile);
  if (std::strlen(url) > kSetupUrlSize) return Fail("setup address longer than 256 bytes");
  const VersionRecord record = MakeVersionRecord(version, url, static_cast<std::int32_t>(size));
  if (auto why = CheckVersionRecord(record); !why.empty()) return Fail(why);
  if (!IsAcceptedAddress(url))
    return Fail("the setup address must be an https address (plain http only on this computer)");
  const std::vector<std::string> ownNames(std::begin(kUpdaterFileNames), std::end(kUpdaterFileNames));
  if (auto why = CheckSetupFileNameFree(SetupFileName(record), ownNames); !why.empty())
    return Fail(why);
  const auto bytes = EncodeVersionRecord(record);
  if (!WriteFileAtomically(outFile, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
    return Fail(std::string("cannot write ") + outFile);
  return 0;
}

int MakeManifest(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::filesystem::path recordFile = argv[0];
  const std::filesystem::path setupFile = argv[1];
  std::vector<std::string> keyFiles, endorsementFiles;
  std::optional<std::uint64_t> serial;
  std::optional<std::int64_t> expires;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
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
      if (*value == '-' || end == value || *end != '\0' || errno != 0 || number == 0 || number > kMaxSerial)
        return Fail(std::string("not a serial (1 to 2^63-1): ") + value);
      serial = number;
    } else if (option == "--expires-in") {
      char* end = nullptr;
      const long days = std::strtol(value, &end, 10);
      if (end == value || *end != '\0' || days < 1 || days > 3660)
        return Fail(std::string("not a number of days (1 to 3660): ") + value);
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
  manifest.body.serial = serial.value_or(static_cast<std::uint64_t>(Now()));
  manifest.body.expires = expires.value_or(Now() + kDefaultExpiryDays * 86400);
  if (manifest.body.expires <= Now()) return Fail("the expiry time has already passed");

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
  if (decoded.setupSize != setupSize)
    return Fail("the record announces " + std::to_string(decoded.setupSize) + " bytes, but " +
                setupFile.string() + " has " + std::to_string(setupSize));
  manifest.body.recordDigest = *recordDigest;
  manifest.body.setupSize = setupSize;
  manifest.body.setupDigest = *setupDigest;

  for (const auto& file : endorsementFiles) {
    // An endorsement file holds one "endorse" line.
    auto text = ReadText(file, 4096);
    if (text && !text->empty() && text->back() == '\n') text->pop_back();
    const auto endorsement = text ? ParseEndorsementLine(*text) : std::nullopt;
    if (!endorsement || !VerifyEndorsement(*endorsement))
      return Fail("not a valid endorsement file: " + file);
    manifest.endorsements.push_back(*endorsement);
  }
  for (const auto& file : keyFiles) {
    auto key = ReadSecretKey(file.c_str());
    if (!key) return 1;
    manifest.signatures.push_back(SignManifestBody(manifest.body, *key));
    Wipe(*key);
  }
  const std::filesystem::path out = recordFile.string() + kManifestSuffix;
  if (!WriteFileAtomically(out, FormatManifest(manifest))) return Fail("cannot write " + out.string());
  std::cout << out.string() << ": serial " << manifest.body.serial << ", expires "
            << FormatUtc(manifest.body.expires) << "\n";
  return 0;
}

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

int Verify(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  const auto keys = ParseKeyList(argv[0]);
  if (!keys) return Fail(std::string("not a public key: ") + argv[0]);
  const std::filesystem::path recordFile = argv[1];
  const std::filesystem::path manifestFile = recordFile.string() + kManifestSuffix;
  const auto record = ReadText(recordFile, kVersionRecordSize);
  const auto text = ReadText(manifestFile, kMaxManifestSize);
  if (!record || record->size() != kVersionRecordSize)
    return Fail("not a 264-byte version record: " + recordFile.string());
  if (!text) return Fail("cannot read " + manifestFile.string());
  const ManifestParse parse = ParseManifest(*text);
  if (!parse.manifest) return Fail(manifestFile.string() + ": " + parse.error);

  const TrustResult trust = CheckManifestTrust(*parse.manifest, {*keys, 0, Now()});
  const std::string covers = CheckManifestCoversRecord(
      parse.manifest->body,
      {reinterpret_cast<const std::uint8_t*>(record->data()), record->size()},
      DecodeVersionRecord({reinterpret_cast<const std::uint8_t*>(record->data()), record->size()})
          ->setupSize);
  std::string setupVerdict;
  if (argc == 3) {
    std::int64_t size = 0;
    const auto digest = DigestFile(argv[2], size);
    if (!digest) setupVerdict = std::string("cannot read ") + argv[2];
    else if (size != parse.manifest->body.setupSize || *digest != parse.manifest->body.setupDigest)
      setupVerdict = std::string(argv[2]) + " is not the setup file the statement signs";
  }
  std::cout << manifestFile.string() << ": serial " << parse.manifest->body.serial << ", expires "
            << FormatUtc(parse.manifest->body.expires) << "\n";
  bool good = true;
  for (const std::string& problem : {trust.reason, covers, setupVerdict}) {
    if (problem.empty()) continue;
    std::cout << "  " << problem << "\n";
    good = false;
  }
  std::cout << (good ? "good: the updater accepts these files\n" : "BAD: the updater refuses these files\n");
  return good ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!InitCrypto()) return Fail("libsodium cannot start");
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "keygen" && argc == 3) return KeyGen(argv[2]);
  if (command == "pubkey" && argc == 3) return PubKey(argv[2]);
  if (command == "record" && argc == 6) return MakeRecord(argv[2], argv[3], argv[4], argv[5]);
  if (command == "manifest") return MakeManifest(argc - 2, argv + 2);
  if (command == "endorse" && argc == 5) return MakeEndorsement(argv[2], argv[3], argv[4]);
  if (command == "verify") return Verify(argc - 2, argv + 2);
  return Usage();
}
