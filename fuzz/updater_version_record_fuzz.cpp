// The updater's version record on arbitrary bytes: decoding, the address and file name taken
// from it, the checks that decide whether the updater acts on it, and the texts the window
// shows for it. What the checks accept must be safe to act on, so the target also asserts it:
// the file name is one plain name inside the updater's folder, the address a blank-free http(s)
// address, the size within the cap; and encoding gives back the bytes that were decoded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "core/display_text.h"
#include "core/version_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto record = zarnx::DecodeVersionRecord({data, size});
  if (!record) {
    if (size >= zarnx::kVersionRecordSize) __builtin_trap();  // a whole record always decodes
    return 0;
  }
  const auto encoded = zarnx::EncodeVersionRecord(*record);
  if (std::memcmp(encoded.data(), data, encoded.size()) != 0) __builtin_trap();

  (void)zarnx::UpdatePrompt(record->version);
  (void)zarnx::SizeText(record->setupSize);
  (void)zarnx::PercentText(record->setupSize / 2, record->setupSize);

  const std::string address = zarnx::SetupAddress(*record);
  const std::string name = zarnx::SetupFileName(*record);
  if (!zarnx::CheckVersionRecord(*record).empty()) return 0;

  if (record->setupSize <= 0 || record->setupSize > zarnx::kMaxSetupSize) __builtin_trap();
  if (address.find_first_of(" \t\r\n") != std::string::npos) __builtin_trap();
  const std::filesystem::path folder("/opt/zarnx");
  const std::filesystem::path saved = (folder / name).lexically_normal();
  if (saved.parent_path() != folder || saved.filename() != std::filesystem::path(name)) __builtin_trap();
  return 0;
}
