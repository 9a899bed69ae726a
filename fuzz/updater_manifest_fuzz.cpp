// Hostile signed statements (ZARNX_VERSION.txt.manifest): the parser refuses or reads a text
// that formats back to exactly the same bytes (one spelling per statement, so what was signed
// is what is checked), and the trust check runs on whatever it read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/manifest.h"
#include "core/trust.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2 * zarnx::kMaxManifestSize) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const zarnx::ManifestParse parse = zarnx::ParseManifest(text);
  if (!parse.manifest) {
    if (parse.error.empty()) __builtin_trap();
  } else {
    if (zarnx::FormatManifest(*parse.manifest) != text) __builtin_trap();
    const zarnx::PublicKey key{};  // a fixed key: nothing fuzzed can be signed by it
    const zarnx::TrustResult trust =
        zarnx::CheckManifestTrust(*parse.manifest, {{key}, 5, 2'000'000'000});
    if (trust.verdict == zarnx::TrustVerdict::Trusted) __builtin_trap();
    (void)zarnx::CheckManifestCoversRecord(parse.manifest->body, {data, size}, 5000);
  }
  // The time and endorsement readers on their own.
  const std::string_view view(text);
  if (const auto seconds = zarnx::ParseUtc(view.substr(0, 20))) {
    if (zarnx::FormatUtc(*seconds) != view.substr(0, 20)) __builtin_trap();
  }
  if (const auto endorsement = zarnx::ParseEndorsementLine(view)) {
    if (zarnx::FormatEndorsementLine(*endorsement) != text + "\n") __builtin_trap();
  }
  return 0;
}
