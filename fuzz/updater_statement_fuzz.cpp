// Hostile signed statements (ZARNX_VERSION.txt.statement, keys for each role): the parser
// refuses with a sentence or reads a text that formats back to exactly the same bytes (one
// spelling, so what was signed is what is checked), and the trust check, run on whatever it
// read against a fixed root key and a remembered state, never believes it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/statement.h"
#include "core/statement_trust.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2 * zarnx::kMaxStatementSize) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const zarnx::StatementParse parse = zarnx::ParseStatement(text);
  if (!parse.statement) {
    if (parse.error.empty()) __builtin_trap();
  } else {
    if (zarnx::FormatStatement(*parse.statement) != text) __builtin_trap();
    zarnx::StatementPolicy policy;
    policy.roots = {zarnx::PublicKey{}};  // a fixed key: nothing fuzzed can be signed by it
    policy.state.keysSerial = 3;
    policy.state.releaseSerial = 7;
    policy.state.signedAt = 1'900'000'000;
    policy.now = 2'000'000'000;
    if (zarnx::CheckStatementTrust(*parse.statement, policy).verdict == zarnx::TrustVerdict::Trusted)
      __builtin_trap();
    (void)zarnx::CheckStatementCoversRecord(parse.statement->release, {data, size}, 5000);
  }
  std::string error;
  if (const auto keys = zarnx::ParseKeysSection(text, &error)) {
    if (zarnx::FormatKeysSection(*keys) != text) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
