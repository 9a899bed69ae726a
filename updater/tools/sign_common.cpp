#include "tools/sign_common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <algorithm>
#include <iterator>

#include "core/http_transfer.h"

namespace zarnx::sign {

int Usage() {
  std::cerr
      << "usage:\n"
         "  zarnx-sign keygen SECRET_KEY_FILE\n"
         "  zarnx-sign pubkey SECRET_KEY_FILE\n"
         "  zarnx-sign record OUT_FILE VERSION SETUP_URL SETUP_FILE\n"
         "  zarnx-sign keys KEYS_FILE --root ROOT_KEY_FILE [--root ...] --release PUBLIC_KEY [...]\n"
         "                  --freshness PUBLIC_KEY [...] [--expires-in DAYS] [--serial N]\n"
         "                  [--max-expiry-days DAYS [--insist]] [--reset-serials]\n"
         "  zarnx-sign root KEYS_FILE --old ROOT_KEY_FILE [...] --new ROOT_KEY_FILE [...] [--threshold K]\n"
         "  zarnx-sign release RECORD_FILE SETUP_FILE --keys KEYS_FILE --key RELEASE_KEY_FILE\n"
         "                  --freshness-key FRESHNESS_KEY_FILE [--serial N] [--expires-in DAYS [--insist]]\n"
         "                  [--published FILE_OR_URL] [--ca-file PEM] [--signed-at UTC_TIME]\n"
         "  zarnx-sign refresh RECORD_FILE --key FRESHNESS_KEY_FILE [--expires-in DAYS [--insist]]\n"
         "                  [--signed-at UTC_TIME] [--legacy-endorsement FILE]\n"
         "  zarnx-sign verify PUBLIC_KEYS RECORD_FILE [SETUP_FILE] [--threshold K]\n"
         "  zarnx-sign manifest RECORD_FILE SETUP_FILE --key SECRET_KEY_FILE [--key ...]\n"
         "                  [--endorsement FILE ...] [--serial N] [--expires-in DAYS]\n"
         "  zarnx-sign endorse OLD_SECRET_KEY_FILE NEW_PUBLIC_KEY OUT_FILE\n";
  return 2;
}

int Fail(const std::string& message) {
  std::cerr << "zarnx-sign: " << message << "\n";
  return 1;
}

void Warn(const std::string& message) { std::cerr << "zarnx-sign: warning: " << message << "\n"; }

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

std::optional<SecretKey> ReadSecretKey(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail("cannot open " + file + ": " + std::strerror(errno));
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
    Fail("the secret key file " + file + " may be read by others (mode " + mode +
         "); it must be readable by its owner only: chmod 600 " + file);
    return std::nullopt;
  }
  if (!read) {
    Wipe(key);
    Fail("not a secret key file: " + file);
    return std::nullopt;
  }
  return key;
}

std::optional<std::vector<PublicKey>> ParseKeyList(std::string text) {
  if (text.rfind("PublicKey=", 0) == 0) text.erase(0, 10);
  std::vector<PublicKey> keys;
  for (std::size_t at = 0; at < text.size();) {
    const auto begin = text.find_first_not_of(", \t", at);
    if (begin == std::string::npos) break;
    const auto end = std::min(text.find_first_of(", \t", begin), text.size());
    const auto key = ParsePublicKey(std::string_view(text).substr(begin, end - begin));
    if (!key) return std::nullopt;
    keys.push_back(*key);
    at = end;
  }
  if (keys.empty()) return std::nullopt;
  return keys;
}

std::optional<std::string> ReadPublished(const std::string& where, std::size_t limit,
                                         const std::string& caFile, std::string& error) {
  if (where.rfind("http://", 0) == 0 || where.rfind("https://", 0) == 0) {
    if (!IsAcceptedAddress(where)) {
      error = "the published statement must be read over https (plain http only on this computer)";
      return std::nullopt;
    }
    ConnectionOptions options;
    options.extraCaFile = caFile;
    options.limits.deadlineSeconds = 60;
    const FetchedBytes fetched = FetchBytes(where, options, limit + 1);
    if (fetched.result.error == TransferError::HttpStatus &&
        (fetched.result.httpStatus == 404 || fetched.result.httpStatus == 410))
      return std::string();
    if (fetched.result.error != TransferError::None || fetched.bytes.size() > limit) {
      error = "cannot read the published statement at " + where + ": " + DescribeTransfer(fetched.result);
      return std::nullopt;
    }
    return std::string(fetched.bytes.begin(), fetched.bytes.end());
  }
  std::error_code missing;
  if (!std::filesystem::exists(where, missing)) return std::string();
  auto text = ReadText(where, limit);
  if (!text) error = "cannot read the published statement " + where;
  return text;
}

std::vector<std::string> Options::All(const std::string& name) const {
  std::vector<std::string> found;
  for (const auto& [key, value] : values)
    if (key == name) found.push_back(value);
  return found;
}

std::optional<std::string> Options::One(const std::string& name) const {
  const auto found = All(name);
  if (found.empty()) return std::nullopt;
  return found.back();
}

bool Options::Has(const std::string& flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::optional<Options> ReadOptions(int argc, char** argv, int from,
                                   const std::vector<std::string>& valueNames,
                                   const std::vector<std::string>& flagNames) {
  Options options;
  for (int i = from; i < argc; ++i) {
    const std::string name = argv[i];
    if (std::find(flagNames.begin(), flagNames.end(), name) != flagNames.end()) {
      options.flags.push_back(name);
    } else if (std::find(valueNames.begin(), valueNames.end(), name) != valueNames.end() &&
               i + 1 < argc) {
      options.values.emplace_back(name, argv[++i]);
    } else {
      Fail("unexpected argument: " + name);
      return std::nullopt;
    }
  }
  return options;
}

std::optional<long> DaysOption(const Options& options, const std::string& name, long fallback,
                               long max) {
  const auto text = options.One(name);
  if (!text) return fallback;
  char* end = nullptr;
  const long days = std::strtol(text->c_str(), &end, 10);
  if (end == text->c_str() || *end != '\0' || days < 1 || days > max) {
    Fail("not a number of days (1 to " + std::to_string(max) + "): " + name + " " + *text);
    return std::nullopt;
  }
  return days;
}

}  // namespace zarnx::sign
