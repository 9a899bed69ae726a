// What the commands of zarnx-sign share: messages, files written whole, secret key files read
// with ssh's care, key lists as the settings write them, and the published statement.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/digest.h"
#include "core/signature.h"

namespace zarnx::sign {

inline constexpr long kDefaultKeyDays = 365;
inline constexpr long kDefaultExpiryDays = 7;

int Usage();
// Prints "zarnx-sign: MESSAGE" to standard error; returns 1.
int Fail(const std::string& message);
void Warn(const std::string& message);
std::int64_t Now();

bool WriteAll(int fd, const void* data, std::size_t size);
// Writes a published file as a whole: a web server serving the folder meanwhile sees the old
// file or the new one, never half of one.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);
std::optional<std::string> ReadText(const std::filesystem::path& path, std::size_t limit);
// SHA-256 of a whole file in fixed pieces, so files of any size need constant memory.
std::optional<DigestValue> DigestFile(const std::filesystem::path& path, std::int64_t& size);

// The secret key file: exactly 64 bytes, and, like an ssh key, refused when others may read it.
std::optional<SecretKey> ReadSecretKey(const std::string& file);
// Keys as the tool prints them and the settings hold them: "PublicKey=A, B", "A,B", "A B".
std::optional<std::vector<PublicKey>> ParseKeyList(std::string text);

// A file's text, or an address's (http(s), with the system's certificates and the optional
// CA file): how the tool reads what is published. Empty when there is nothing there (404, no
// such file); nullopt with `error` set when it cannot be read.
std::optional<std::string> ReadPublished(const std::string& where, std::size_t limit,
                                         const std::string& caFile, std::string& error);

// "--name value" options after the positional arguments.
struct Options {
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> flags;
  std::vector<std::string> All(const std::string& name) const;
  std::optional<std::string> One(const std::string& name) const;
  bool Has(const std::string& flag) const;
};
// Reads argv[from..argc); `flagNames` take no value. nullopt (after a message) on anything else.
std::optional<Options> ReadOptions(int argc, char** argv, int from,
                                   const std::vector<std::string>& valueNames,
                                   const std::vector<std::string>& flagNames);
std::optional<long> DaysOption(const Options& options, const std::string& name, long fallback,
                               long max);

}  // namespace zarnx::sign
