// The signed update statement of the earlier kind ("manifest", version 1), published beside the
// version record as ZARNX_VERSION.txt.manifest for updaters of that kind; the updater itself
// reads the statement with keys for each role (core/statement.h). zarnx-sign still writes and
// refreshes this one, and the time format and endorsement lines live here. The 264-byte record keeps its layout; the manifest binds it to
// exactly one setup file and says how long the binding may be believed:
//
//   ZarnX update manifest 1
//   serial 1718035200
//   expires 2024-07-10T12:00:00Z
//   record-sha256 <64 hex digits: SHA-256 of the 264 record bytes>
//   setup-size 5000
//   setup-sha256 <64 hex digits: SHA-256 of the setup file>
//   endorse <new public key> <endorsing public key> <signature>     (zero or more)
//   sign <public key> <signature>                                     (one or more)
//
// Every line ends with a line feed; keys and signatures are base64. The six body lines come in
// this order and the `sign` signatures cover exactly their bytes (line feeds included); the
// first line names the format, so a signature over a body can never pass for anything else.
// An `endorse` line is a key's signature over "ZarnX key endorsement 1\n<new key>\n": it lets a
// trusted key vouch for its successor (see core/trust.h). The text has one spelling per
// statement: anything else (other order, blanks, carriage returns, upper-case hex) is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/digest.h"
#include "core/signature.h"

namespace zarnx {

inline constexpr char kManifestSuffix[] = ".manifest";
inline constexpr std::size_t kMaxManifestSize = 16 * 1024;
inline constexpr std::size_t kMaxManifestSignatures = 8;
inline constexpr std::size_t kMaxManifestEndorsements = 8;
// Serials are stored in the settings file as text; the cap keeps them in a signed 64-bit range.
inline constexpr std::uint64_t kMaxSerial = 0x7FFFFFFFFFFFFFFFull;

struct ManifestBody {
  std::uint64_t serial = 0;         // only grows from one statement to the next
  std::int64_t expires = 0;         // seconds since 1970-01-01 00:00 UTC
  DigestValue recordDigest{};
  std::int64_t setupSize = 0;
  DigestValue setupDigest{};
};

struct ManifestSignature {
  PublicKey key{};
  Signature signature{};
};

struct KeyEndorsement {
  PublicKey key{};   // the key vouched for
  PublicKey by{};    // the key that vouches
  Signature signature{};
};

struct Manifest {
  ManifestBody body;
  std::vector<KeyEndorsement> endorsements;
  std::vector<ManifestSignature> signatures;
};

std::string FormatManifestBody(const ManifestBody& body);
std::string FormatManifest(const Manifest& manifest);

struct ManifestParse {
  std::optional<Manifest> manifest;
  std::string error;  // one sentence when the text is refused
};
ManifestParse ParseManifest(std::string_view text);

// "YYYY-MM-DDTHH:MM:SSZ", years 2000 to 9999.
std::string FormatUtc(std::int64_t seconds);
std::optional<std::int64_t> ParseUtc(std::string_view text);

ManifestSignature SignManifestBody(const ManifestBody& body, const SecretKey& key);
bool VerifyManifestSignature(const ManifestBody& body, const ManifestSignature& signature);

// One "endorse <key> <by> <signature>" line, with its line feed, and its reading (without it);
// zarnx-sign keeps an endorsement in a file of its own until a manifest takes it in.
std::string FormatEndorsementLine(const KeyEndorsement& endorsement);
std::optional<KeyEndorsement> ParseEndorsementLine(std::string_view line);

std::string EndorsementMessage(const PublicKey& key);
KeyEndorsement Endorse(const PublicKey& key, const SecretKey& by);
bool VerifyEndorsement(const KeyEndorsement& endorsement);

}  // namespace zarnx
