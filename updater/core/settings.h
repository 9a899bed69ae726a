// The updater's settings: an INI file named after the program (ZarnXUpdateManager.ini), section
// "Settings", read with core/ini_text.h:
//
//   [Settings]
//   UpdateURL=https://updates.example.com/zarnx/   folder of ZARNX_VERSION.txt (or its full address)
//   PublicKey=<key> [, <key> ...]                   the maker's root keys (zarnx-sign keygen / pubkey)
//   RootThreshold=2                                 optional: how many root keys must sign (default 1)
//   CAFile=/etc/zarnx/extra-ca.pem                  optional: CAs trusted besides the system's
//   EngineComponent=libZarnXEngine.so               relative to the program's folder, or absolute
//   ConnectTimeout=15  StallTimeout=30  MinimumSpeed=1024  Deadline=3600
//                       (seconds, seconds, bytes/second, seconds for a whole download)
//   [State]                                         written by the updater (core/statement_trust.h):
//   HighestSerial=7                                 the newest release serial accepted,
//   ReleaseSHA256=<64 hex digits>                   that release's digest,
//   KeysSerial=3                                    the newest keys serial accepted,
//   SignedTime=2026-12-14T01:00:00Z                 the newest signing time accepted
//   RootSerial=2  RootKeys=<key>[, <key> ...]       the root keys that replaced PublicKey=,
//   RootKeysThreshold=1                             believed instead of it from then on
//
// Where the file lives is decided by core/settings_files.h. Values of the user's file win over
// those of the system-wide file beside a read-only program; of the state, the one under newer
// root keys, then newer keys, wins whole, else the larger serials and time of the two count, so
// a packager can set a floor. There is no built-in address and
// no built-in key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/http_transfer.h"
#include "core/signature.h"
#include "core/statement_trust.h"

namespace zarnx {

inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kStateSection[] = "State";
inline constexpr char kHighestSerialKey[] = "HighestSerial";
inline constexpr char kReleaseDigestKey[] = "ReleaseSHA256";
inline constexpr char kKeysSerialKey[] = "KeysSerial";
inline constexpr char kSignedTimeKey[] = "SignedTime";
inline constexpr char kRootSerialKey[] = "RootSerial";
inline constexpr char kRootKeysKey[] = "RootKeys";
inline constexpr char kRootKeysThresholdKey[] = "RootKeysThreshold";

// Public keys separated by commas or blanks (base64 holds neither); the words that are not keys
// go to `bad` when given.
std::vector<PublicKey> ParseKeyWords(std::string_view text, std::vector<std::string>* bad = nullptr);
inline constexpr long kDefaultDeadlineSeconds = 3600;

struct UpdaterSettings {
  std::string updateUrl;
  std::vector<PublicKey> publicKeys;
  std::string extraCaFile;                // resolved against the program's folder
  std::filesystem::path engineComponent;  // resolved against the program's folder
  TransferLimits limits;
  int rootThreshold = 1;
  TrustState state;
  // What keeps the updater from checking, one short phrase each ("it names no UpdateURL");
  // empty when the settings are usable.
  std::vector<std::string> problems;
};

// `text` is the settings file in use, `fallback` the system-wide file (may be empty). Both as
// UTF-8 (see SettingsTextToUtf8).
// A setting's value as a problem phrase shows it: quoted, control characters replaced, cut
// after 60 characters.
std::string Quoted(std::string_view value);

UpdaterSettings ParseUpdaterSettings(std::string_view text, std::string_view fallback,
                                     const std::filesystem::path& programFolder);

}  // namespace zarnx
