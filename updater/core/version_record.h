// The version record that the maker publishes as ZARNX_VERSION.txt: 264 bytes, little-endian,
// no header. Decoding never trusts the record: every field that later chooses an address, a
// file name or an amount of data is checked here before the updater acts on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarnx {

inline constexpr std::size_t kVersionRecordSize = 264;
inline constexpr std::size_t kSetupUrlSize = 256;
inline constexpr char kVersionFileName[] = "ZARNX_VERSION.txt";

// The names of the updater's own files as it ships; no record may name its setup file after
// one of them (compared without case). The window adds the names it actually runs with.
inline constexpr const char* kUpdaterFileNames[] = {
    "ZarnXUpdateManager", "ZarnXUpdateManager.exe", "ZarnXUpdateManager.ini", "libZarnXEngine.so",
    "zarnx-sign", "ZARNX_VERSION.txt", "ZARNX_VERSION.txt.manifest", "ZARNX_VERSION.txt.statement",
    "ZarnXUpdateManager.lock"};

// The largest setup file the updater accepts (1 GiB). Engine setups are a small fraction of
// this; the cap keeps a record from announcing a size that fills the disk or that a download
// would have to trust for hours.
inline constexpr std::int64_t kMaxSetupSize = std::int64_t{1} << 30;

struct VersionRecord {
  float version = 0.0f;                        // offset 0: the newest engine version
  std::array<char, kSetupUrlSize> setupUrl{};  // offset 4: blank-padded single-byte address
  std::int32_t setupSize = 0;                  // offset 260: size of the setup file in bytes
};

// Decodes the first 264 bytes; nullopt when fewer arrived (a short record is never guessed at).
std::optional<VersionRecord> DecodeVersionRecord(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, kVersionRecordSize> EncodeVersionRecord(const VersionRecord& record);

// Builds a record with the address padded by blanks; an address longer than 256 bytes is cut.
VersionRecord MakeVersionRecord(float version, std::string_view setupUrl, std::int32_t setupSize);

// The address "up to its blank padding": the field without its trailing blanks.
std::string SetupAddress(const VersionRecord& record);

// The part of the field after its last "/" (the whole field when it holds none), cut before
// the first two blanks in a row.
std::string SetupFileName(const VersionRecord& record);

// Each check returns an empty string when the value is acceptable, otherwise one sentence that
// tells the user why the record is refused.
// A version must be a finite number above zero: no comparison with an installed version means
// anything for NaN or infinity.
std::string CheckVersionNumber(float version);
std::string CheckSetupSize(std::int64_t size);
std::string CheckSetupAddress(std::string_view address);
// A plain file name only: no path separator, no "..", no drive, no control characters, so the
// record can never choose the folder the file lands in.
std::string CheckSetupFileName(std::string_view name);
// The name must not be one of the updater's own files in the download folder (its program, its
// settings, its engine component), compared without case as Windows file systems would.
std::string CheckSetupFileNameFree(std::string_view name, std::span<const std::string> reserved);
std::string CheckVersionRecord(const VersionRecord& record);

}  // namespace zarnx
