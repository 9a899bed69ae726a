// Hostile version records (ZARNX_VERSION.txt): decoding never reads past the bytes, encoding
// gives the same 264 bytes back, and a file name that passes the checks cannot leave the
// download folder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/version_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the end is caught.
  const std::vector<uint8_t> bytes(data, data + size);
  const auto record = zarnx::DecodeVersionRecord(bytes);
  if (!record) {
    if (size >= zarnx::kVersionRecordSize) __builtin_trap();
    return 0;
  }
  const auto encoded = zarnx::EncodeVersionRecord(*record);
  if (std::memcmp(encoded.data(), bytes.data(), encoded.size()) != 0) __builtin_trap();

  const std::string why = zarnx::CheckVersionRecord(*record);
  const std::string name = zarnx::SetupFileName(*record);
  const std::string address = zarnx::SetupAddress(*record);
  if (address.size() > zarnx::kSetupUrlSize || name.size() > zarnx::kSetupUrlSize) __builtin_trap();
  if (zarnx::CheckSetupFileName(name).empty()) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos ||
        name.find_first_of("/\\:") != std::string::npos)
      __builtin_trap();
  }
  const std::vector<std::string> own = {"ZarnXUpdateManager", "ZarnXUpdateManager.ini"};
  (void)zarnx::CheckSetupFileNameFree(name, own);
  if (why.empty() && (record->setupSize <= 0 || !zarnx::CheckVersionNumber(record->version).empty()))
    __builtin_trap();
  return 0;
}
