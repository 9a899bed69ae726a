/*
 * Reads and writes the 264-byte version record (a float version at offset 0, a 256-byte address at
 * 4, the size at 260, all little-endian) and judges its fields. Decoding accepts any bytes. Each
 * Check function returns an empty string or one sentence for the user, and CheckVersionRecord
 * chains them so the first refusal wins. SetupAddress and SetupFileName derive both strings from
 * the single blank-padded address field.
 */
#include "core/version_record.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace zarnx {
namespace {

// Assembled byte by byte, so the result does not depend on the host's byte order.
std::uint32_t ReadLE32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

void WriteLE32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// DEL counts as a control character along with every byte below a space.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Only ASCII letters are folded, so other bytes compare exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::optional<VersionRecord> DecodeVersionRecord(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kVersionRecordSize) return std::nullopt;
  VersionRecord record;
  // Any bit pattern becomes a float here, NaN and infinity included; CheckVersionNumber refuses
  // those.
  record.version = std::bit_cast<float>(ReadLE32(bytes.data()));
  std::memcpy(record.setupUrl.data(), bytes.data() + 4, kSetupUrlSize);
  // A value with its top bit set turns negative, for example FF FF FF FF reads as -1, which
  // CheckSetupSize refuses.
  record.setupSize = static_cast<std::int32_t>(ReadLE32(bytes.data() + 260));
  return record;
}

std::array<std::uint8_t, kVersionRecordSize> EncodeVersionRecord(const VersionRecord& record) {
  std::array<std::uint8_t, kVersionRecordSize> out{};
  WriteLE32(out.data(), std::bit_cast<std::uint32_t>(record.version));
  std::memcpy(out.data() + 4, record.setupUrl.data(), kSetupUrlSize);
  WriteLE32(out.data() + 260, static_cast<std::uint32_t>(record.setupSize));
  return out;
}

VersionRecord MakeVersionRecord(float version, std::string_view setupUrl, std::int32_t setupSize) {
  VersionRecord record;
  record.version = version;
  // Blanks, not zeros, fill the field; a 20-byte address leaves 236 trailing blanks.
  record.setupUrl.fill(' ');
  std::copy_n(setupUrl.begin(), std::min(setupUrl.size(), kSetupUrlSize), record.setupUrl.begin());
  record.setupSize = setupSize;
  return record;
}

std::string SetupAddress(const VersionRecord& record) {
  std::string_view field(record.setupUrl.data(), record.setupUrl.size());
  // An all-blank field gives an empty address, which CheckSetupAddress refuses.
  const auto end = field.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(field.substr(0, end + 1));
}

std::string SetupFileName(const VersionRecord& record) {
  std::string_view field(record.setupUrl.data(), record.setupUrl.size());
  const auto slash = field.rfind('/');
  if (slash != std::string_view::npos) field.remove_prefix(slash + 1);
  // Only two blanks in a row end the name; a single blank stays part of it.
  const auto blanks = field.find("  ");
  if (blanks != std::string_view::npos) field = field.substr(0, blanks);
  return std::string(field);
}

std::string CheckVersionNumber(float version) {
  // The second test refuses zero and negative numbers.
  if (!std::isfinite(version) || !(version > 0.0f))
    return "The version file announces a version that is not a positive number.";
  return {};
}

std::string CheckSetupSize(std::int64_t size) {
  if (size <= 0) return "The version file announces a setup size that is not positive.";
  // The record's int32 field could announce almost 2 GiB, so this cap is the bound that matters.
  if (size > kMaxSetupSize)
    return "The version file announces a setup size above the accepted 1 GiB.";
  return {};
}

std::string CheckSetupAddress(std::string_view address) {
  if (address.empty()) return "The version file holds no setup address.";
  // Blanks and bytes of 0x80 or above are refused besides control characters, so only printable
  // ASCII passes.
  for (unsigned char c : address) {
    if (IsControl(c) || c == ' ' || c >= 0x80)
      return "The setup address in the version file holds characters an address cannot hold.";
  }
  // The scheme is compared without case; plain http passes here and is narrowed later by
  // CheckOffer.
  if (!StartsWithNoCase(address, "https://") && !StartsWithNoCase(address, "http://"))
    return "The setup address in the version file is not an http(s) address.";
  return {};
}

std::string CheckSetupFileName(std::string_view name) {
  if (name.empty()) return "The setup address in the version file names no file.";
  for (unsigned char c : name) {
    if (IsControl(c)) return "The setup file name in the version file holds control characters.";
    if (c == '/' || c == '\\')
      return "The setup file name in the version file holds a path separator.";
    if (c == ':') return "The setup file name in the version file names a drive.";
  }
  // Any two dots in a row are refused, not only a ".." component, so "setup..exe" fails too; "."
  // alone would name the folder itself.
  if (name.find("..") != std::string_view::npos || name == ".")
    return "The setup file name in the version file points outside the updater's folder.";
  return {};
}

std::string CheckSetupFileNameFree(std::string_view name, std::span<const std::string> reserved) {
  for (const std::string& own : reserved) {
    // Empty reserved entries are skipped, so they never match an empty name.
    if (!own.empty() && EqualNoCase(name, own))
      return "The setup file name in the version file is the name of one of the updater's own "
             "files (" + own + ").";
  }
  return {};
}

std::string CheckVersionRecord(const VersionRecord& record) {
  // The order decides which sentence the user sees: number, size, address, then file name.
  if (auto why = CheckVersionNumber(record.version); !why.empty()) return why;
  if (auto why = CheckSetupSize(record.setupSize); !why.empty()) return why;
  if (auto why = CheckSetupAddress(SetupAddress(record)); !why.empty()) return why;
  return CheckSetupFileName(SetupFileName(record));
}

}  // namespace zarnx
