/*
 * Writes and reads the version-1 update manifest text, signs and checks its body, and makes and
 * checks key endorsements. FormatManifestBody is the only place that spells the body, and both
 * SignManifestBody and VerifyManifestSignature work on its output rather than on any received
 * text. So ParseManifest must accept only text that FormatManifestBody would give back byte for
 * byte, or valid signatures would stop matching. FormatUtc and ParseUtc carry the expiry between
 * seconds and text, and FormatManifest and ParseManifest share the endorsement line helpers. Every
 * parse failure yields a ManifestParse with an error sentence and no manifest.
 */
#include "core/manifest.h"

#include <charconv>
#include <cstdio>
#include <chrono>

#include "core/statement_words.h"
#include "core/version_record.h"

namespace zarnx {
namespace {

using statement_words::AsBytes;
using statement_words::ParseCount;
using statement_words::SplitWord;

constexpr std::string_view kMagic = "ZarnX update manifest 1";
// Opens every endorsement message, so an endorsement signature is made over different bytes than
// any manifest body, which always begins with kMagic.
constexpr std::string_view kEndorsementMagic = "ZarnX key endorsement 1";
// The longest line the format can hold: an endorse line with two keys and a signature.
constexpr std::size_t kMaxLine = 8 + 44 + 1 + 44 + 1 + 88;

// Gives nullopt whenever DecodeBase64 reports failure, so callers treat an undecodable signature
// like a missing one.
std::optional<Signature> SignatureFromText(std::string_view text) {
  Signature signature{};
  if (!DecodeBase64(text, signature)) return std::nullopt;
  return signature;
}

// Every refusal in ParseManifest goes through here, so a failed parse never carries a partly
// filled manifest.
ManifestParse Refuse(std::string error) {
  ManifestParse parse;
  parse.error = std::move(error);
  return parse;
}

}  // namespace

// floor<days> splits the seconds into whole days and the time within the day, so the clock part
// stays between 0 and 86399 seconds; for example 90061 seconds is one day plus 01:01:01.
std::string FormatUtc(std::int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds time{std::chrono::seconds{seconds}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  // 32 bytes hold the 20 characters of the usual form plus the terminator; snprintf truncates
  // rather than writing past the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

std::optional<std::int64_t> ParseUtc(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SSZ, every digit in its place.
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != kShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A 'd' in kShape requires a digit and every other character must match exactly, so a
    // lower-case t or z, spaces or fractional seconds are refused; the number lambda below
    // therefore only ever sees digits.
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  using namespace std::chrono;
  // The fields are built without range checks; date.ok() below rejects impossible values such as
  // month 13 or day 30 of month 02.
  const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                            day{static_cast<unsigned>(number(8, 2))}};
  const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  // A seconds field of 60 is refused, so leap seconds cannot be expressed, and so are years before
  // 2000.
  if (!date.ok() || date.year() < year{2000} || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  // Whole days become seconds and the time of day is added; for 12:30:15 that adds 12*3600 + 30*60
  // + 15 = 45015.
  return (sys_days{date}.time_since_epoch() / std::chrono::seconds{1}) + hour * 3600 +
         minute * 60 + second;
}

// These are the exact bytes that signatures cover, so changing a key word, the order or a
// separator here invalidates every existing signature and must be matched in ParseManifest.
std::string FormatManifestBody(const ManifestBody& body) {
  std::string text;
  text.append(kMagic).append("\n");
  text.append("serial ").append(std::to_string(body.serial)).append("\n");
  text.append("expires ").append(FormatUtc(body.expires)).append("\n");
  text.append("record-sha256 ").append(DigestHex(body.recordDigest)).append("\n");
  text.append("setup-size ").append(std::to_string(body.setupSize)).append("\n");
  text.append("setup-sha256 ").append(DigestHex(body.setupDigest)).append("\n");
  return text;
}

// Body first, then all endorsements, then all signatures: the order ParseManifest demands, so this
// output parses back.
std::string FormatManifest(const Manifest& manifest) {
  std::string text = FormatManifestBody(manifest.body);
  for (const auto& endorsement : manifest.endorsements) text.append(FormatEndorsementLine(endorsement));
  for (const auto& signature : manifest.signatures) {
    text.append("sign ").append(FormatPublicKey(signature.key)).append(" ");
    text.append(Base64(signature.signature)).append("\n");
  }
  return text;
}

ManifestParse ParseManifest(std::string_view text) {
  // The size is checked before splitting, so at most kMaxManifestSize bytes are ever scanned.
  if (text.size() > kMaxManifestSize) return Refuse("The signed statement is too long.");
  // The required final line feed means every find below succeeds, so end is never npos.
  if (text.empty() || text.back() != '\n')
    return Refuse("The signed statement does not end with a complete line.");

  // Views into the caller's text; parsed values are copied into the manifest before returning.
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find('\n', at);
    const std::string_view line = text.substr(at, end - at);
    // kMaxLine comes to 186 characters; a longer line is refused before any of it is interpreted.
    if (line.size() > kMaxLine) return Refuse("The signed statement holds an overlong line.");
    lines.push_back(line);
    at = end + 1;
  }
  // Checked before the line count, so a file of some other kind gets the clearer message.
  if (lines.front() != kMagic)
    return Refuse("The signed statement is not a ZarnX update manifest of version 1.");
  // Six body lines (the magic plus five fields) and at least one sign line make seven.
  if (lines.size() < 7) return Refuse("The signed statement is incomplete.");

  ManifestBody body;
  // keys[i] is expected on lines[i + 1], because lines[0] holds the magic.
  const char* const keys[] = {"serial", "expires", "record-sha256", "setup-size", "setup-sha256"};
  for (std::size_t i = 0; i < 5; ++i) {
    const auto [key, value] = SplitWord(lines[i + 1]);
    if (key != keys[i])
      return Refuse("The signed statement's line " + std::to_string(i + 2) + " should start with \"" +
                    keys[i] + "\".");
    bool good = false;
    switch (i) {
      case 0:
        if (auto serial = ParseCount<std::uint64_t>(value, kMaxSerial)) body.serial = *serial, good = true;
        break;
      case 1:
        if (auto time = ParseUtc(value)) body.expires = *time, good = true;
        break;
      case 2:
        if (auto digest = ParseDigestHex(value)) body.recordDigest = *digest, good = true;
        break;
      case 3:
        // Sizes above kMaxSetupSize are refused while parsing.
        if (auto size = ParseCount<std::int64_t>(value, kMaxSetupSize)) body.setupSize = *size, good = true;
        break;
      case 4:
        if (auto digest = ParseDigestHex(value)) body.setupDigest = *digest, good = true;
        break;
    }
    if (!good)
      return Refuse("The signed statement's \"" + std::string(keys[i]) + "\" value is not valid.");
  }

  Manifest manifest;
  manifest.body = body;
  // From index 6 on come the endorse lines, then the sign lines.
  for (std::size_t i = 6; i < lines.size(); ++i) {
    const auto [kind, rest] = SplitWord(lines[i]);
    if (kind == "endorse") {
      // An endorse line after any sign line is refused, keeping the single order FormatManifest
      // writes.
      if (!manifest.signatures.empty())
        return Refuse("The signed statement lists an endorsement after its signatures.");
      // Counted before parsing, so at most kMaxManifestEndorsements lines are kept and the next
      // one is refused.
      if (manifest.endorsements.size() == kMaxManifestEndorsements)
        return Refuse("The signed statement holds too many endorsements.");
      // The whole line is passed because ParseEndorsementLine checks the endorse word again
      // itself.
      const auto endorsement = ParseEndorsementLine(lines[i]);
      if (!endorsement) return Refuse("The signed statement holds a damaged endorsement.");
      manifest.endorsements.push_back(*endorsement);
    } else if (kind == "sign") {
      if (manifest.signatures.size() == kMaxManifestSignatures)
        return Refuse("The signed statement holds too many signatures.");
      const auto [key, signature] = SplitWord(rest);
      const auto parsedKey = ParsePublicKey(key);
      const auto parsedSignature = SignatureFromText(signature);
      // A bad key or a bad signature refuses the whole manifest, not just that line.
      if (!parsedKey || !parsedSignature)
        return Refuse("The signed statement holds a damaged signature.");
      manifest.signatures.push_back({*parsedKey, *parsedSignature});
    } else {
      // i + 1 is the 1-based number of the offending line.
      return Refuse("The signed statement holds a line it should not (line " +
                    std::to_string(i + 1) + ").");
    }
  }
  // The seven-line minimum does not guarantee this, since line seven may be an endorse line.
  if (manifest.signatures.empty()) return Refuse("The signed statement carries no signature.");

  ManifestParse parse;
  parse.manifest = std::move(manifest);
  return parse;
}

// Signs the formatted body text and returns the signer's public key beside the signature, so a
// reader can match it against its own keys.
ManifestSignature SignManifestBody(const ManifestBody& body, const SecretKey& key) {
  const std::string text = FormatManifestBody(body);
  return {PublicKeyOf(key), SignBytes(AsBytes(text), key)};
}

bool VerifyManifestSignature(const ManifestBody& body, const ManifestSignature& signature) {
  const std::string text = FormatManifestBody(body);
  return VerifyBytes(AsBytes(text), signature.signature, signature.key);
}

// Ends with its line feed, so FormatManifest can append it as it is.
std::string FormatEndorsementLine(const KeyEndorsement& endorsement) {
  return "endorse " + FormatPublicKey(endorsement.key) + " " + FormatPublicKey(endorsement.by) +
         " " + Base64(endorsement.signature) + "\n";
}

// All three parts are parsed before the leading word is checked; a wrong word or any part that
// does not decode gives nullopt.
std::optional<KeyEndorsement> ParseEndorsementLine(std::string_view line) {
  const auto [kind, rest] = SplitWord(line);
  const auto [key, tail] = SplitWord(rest);
  const auto [by, signature] = SplitWord(tail);
  const auto parsedKey = ParsePublicKey(key);
  const auto parsedBy = ParsePublicKey(by);
  const auto parsedSignature = SignatureFromText(signature);
  if (kind != "endorse" || !parsedKey || !parsedBy || !parsedSignature) return std::nullopt;
  return KeyEndorsement{*parsedKey, *parsedBy, *parsedSignature};
}

// The message is the endorsement magic line and the key's text form, each ended by a line feed.
std::string EndorsementMessage(const PublicKey& key) {
  std::string message(kEndorsementMagic);
  message.append("\n").append(FormatPublicKey(key)).append("\n");
  return message;
}

// The endorser's public key is derived from its secret key, so by always names the key that really
// signed.
KeyEndorsement Endorse(const PublicKey& key, const SecretKey& by) {
  const std::string message = EndorsementMessage(key);
  return {key, PublicKeyOf(by), SignBytes(AsBytes(message), by)};
}

// Only checks that by signed this key; whether by itself is trusted is for the caller to decide.
bool VerifyEndorsement(const KeyEndorsement& endorsement) {
  const std::string message = EndorsementMessage(endorsement.key);
  return VerifyBytes(AsBytes(message), endorsement.signature, endorsement.by);
}

}  // namespace zarnx
