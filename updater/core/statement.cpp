/*
 * Writes and reads the signed update statement. The *Lines helpers produce each section's text
 * once; that text serves both the file (FormatStatement and FormatKeysSection, each section
 * followed by its signature lines) and the bytes each role signs (the *Message functions, headed
 * by the role line). Parsing splits the text into lines, then a LineReader walks them strictly in
 * the order the formatters write, consuming a line only when it matches, and the first mismatch
 * ends the parse with one sentence.
 */
#include "core/statement.h"

#include <algorithm>
#include <charconv>

#include "core/statement_words.h"
#include "core/version_record.h"

namespace zarnx {
namespace {

using statement_words::AsBytes;
using statement_words::ParseCount;
using statement_words::SplitWord;

// Must be the first line exactly; ParseStatement compares it before reading anything else.
constexpr std::string_view kMagic = "ZarnX update statement 2";
constexpr std::string_view kRootRole = "ZarnX root 2";
constexpr std::string_view kKeysRole = "ZarnX keys 2";
constexpr std::string_view kReleaseRole = "ZarnX release 2";
constexpr std::string_view kFreshnessRole = "ZarnX freshness 2";
// The longest line the format can hold: a key line with its role, key and time.
constexpr std::size_t kMaxLine = 160;

// Key and signature are base64: 32 bytes give 44 characters and 64 bytes give 88, so "rotate-sign
// " plus both takes 145 of the 160 characters kMaxLine allows.
std::string SignatureLine(std::string_view kind, const ManifestSignature& signature) {
  std::string line(kind);
  line.append(" ").append(FormatPublicKey(signature.key)).append(" ");
  line.append(Base64(signature.signature)).append("\n");
  return line;
}

std::string RootLines(const RootSection& root) {
  // These same lines feed RootMessage and FormatKeysSection, so the file holds exactly the signed
  // lines, without the role line.
  std::string text = "root-serial " + std::to_string(root.serial) + "\n";
  text.append("root-threshold ").append(std::to_string(root.threshold)).append("\n");
  for (const PublicKey& key : root.keys) text.append("root-key ").append(FormatPublicKey(key)).append("\n");
  return text;
}

std::string KeysLines(const KeysSection& keys) {
  std::string text = "keys-serial " + std::to_string(keys.serial) + "\n";
  for (const RoleKey& key : keys.keys) {
    text.append("key ").append(RoleName(key.role)).append(" ").append(FormatPublicKey(key.key));
    text.append(" ").append(FormatUtc(key.expires)).append("\n");
  }
  // Optional lines are written only when set, matching the parser, which leaves maxExpiryDays at 0
  // and resetSerials false when they are absent.
  if (keys.maxExpiryDays > 0)
    text.append("max-expiry-days ").append(std::to_string(keys.maxExpiryDays)).append("\n");
  if (keys.resetSerials) text.append("reset-serials\n");
  return text;
}

std::string ReleaseLines(const ReleaseSection& release) {
  std::string text = "release-serial " + std::to_string(release.serial) + "\n";
  text.append("record-sha256 ").append(DigestHex(release.recordDigest)).append("\n");
  text.append("setup-size ").append(std::to_string(release.setupSize)).append("\n");
  text.append("setup-sha256 ").append(DigestHex(release.setupDigest)).append("\n");
  return text;
}

std::string FreshnessLines(const FreshnessSection& freshness) {
  return "signed " + FormatUtc(freshness.signedAt) + "\nexpires " + FormatUtc(freshness.expires) +
         "\n";
}

// Reads the statement's lines front to back; every step names what it expected when the line
// is not that.
class LineReader {
 public:
  // The lines are views into the caller's text, which must outlive the reader.
  explicit LineReader(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}
  bool AtEnd() const { return at_ == lines_.size(); }
  // The value of a "word value" line, or nothing when the next line is not one.
  std::optional<std::string_view> Value(std::string_view word) {
    if (AtEnd()) return std::nullopt;
    const auto [key, value] = SplitWord(lines_[at_]);
    // A missing or empty value leaves at_ where it was, so the failing line stays next and
    // LineNumber still points at it.
    if (key != word || value.empty()) return std::nullopt;
    ++at_;
    return value;
  }
  bool Exactly(std::string_view line) {
    if (AtEnd() || lines_[at_] != line) return false;
    ++at_;
    return true;
  }
  bool NextStartsWith(std::string_view word) const {
    return !AtEnd() && SplitWord(lines_[at_]).first == word;
  }
  std::size_t LineNumber() const { return at_ + 1; }

 private:
  std::vector<std::string_view> lines_;
  std::size_t at_ = 0;
};

// One or more "<kind> <key> <signature>" lines.
bool ReadSignatures(LineReader& reader, std::string_view kind,
                    std::vector<ManifestSignature>& out, std::string& error,
                    std::size_t most = kMaxSectionSignatures) {
  while (reader.NextStartsWith(kind)) {
    // Tested before reading, so at most `most` lines are accepted: 8 by default, 16 for
    // rotate-sign.
    if (out.size() == most) {
      error = "The signed statement holds too many " + std::string(kind) + " lines.";
      return false;
    }
    const auto rest = reader.Value(kind);
    // A line whose value is empty leaves rest empty; its key then fails ParsePublicKey, since
    // DecodeBase64 demands exactly 44 characters.
    const auto [key, signature] = SplitWord(rest.value_or(""));
    const auto parsedKey = ParsePublicKey(key);
    Signature parsedSignature{};
    // Decoding into the 64-byte Signature demands exactly 88 characters in canonical spelling.
    if (!parsedKey || !DecodeBase64(signature, parsedSignature)) {
      error = "The signed statement holds a damaged " + std::string(kind) + " line.";
      return false;
    }
    out.push_back({*parsedKey, parsedSignature});
  }
  // At least one signature is required; the message tells a truncated text apart from a wrong line
  // where the signatures should begin.
  if (out.empty() && reader.AtEnd()) {
    error = "The signed statement is incomplete.";
    return false;
  }
  if (out.empty()) {
    error = "The signed statement's line " + std::to_string(reader.LineNumber()) +
            " should be a \"" + std::string(kind) + "\" line.";
    return false;
  }
  return true;
}

std::optional<DigestValue> DigestValueOf(std::optional<std::string_view> text) {
  return text ? ParseDigestHex(*text) : std::nullopt;
}

std::optional<std::int64_t> TimeOf(std::optional<std::string_view> text) {
  return text ? ParseUtc(*text) : std::nullopt;
}

// Root sections, each with the serial after the one before it; a set names each key once and
// needs no more signatures than it has keys.
bool ReadRoots(LineReader& reader, std::vector<RootSection>& roots, std::string& error) {
  while (reader.NextStartsWith("root-serial")) {
    RootSection root;
    const auto serial = ParseCount<std::uint64_t>(reader.Value("root-serial").value_or(""), kMaxSerial);
    const auto threshold =
        ParseCount<int>(reader.Value("root-threshold").value_or(""), static_cast<int>(kMaxRootKeys));
    // The settings' keys are serial 1, so the first section may carry any serial from 2 up and
    // each later one exactly one more, e.g. 2, 3, 4.
    const bool follows = roots.empty() ? serial && *serial >= 2 : serial && *serial == roots.back().serial + 1;
    // roots.size() is tested before the push below, so no more than kMaxRootSections sections are
    // kept.
    if (!follows || !threshold || roots.size() == kMaxRootSections) {
      error = "The signed statement holds a damaged, misnumbered or surplus root section.";
      return false;
    }
    root.serial = *serial;
    root.threshold = *threshold;
    while (reader.NextStartsWith("root-key")) {
      const auto key = ParsePublicKey(reader.Value("root-key").value_or(""));
      if (!key || root.keys.size() == kMaxRootKeys ||
          std::find(root.keys.begin(), root.keys.end(), *key) != root.keys.end()) {
        error = "The signed statement holds a damaged, repeated or surplus \"root-key\" line.";
        return false;
      }
      root.keys.push_back(*key);
    }
    // A threshold of 3 with only 2 root-key lines is refused here, before any signature line is
    // read.
    if (root.keys.size() < static_cast<std::size_t>(root.threshold)) {
      error = "The signed statement's root section " + std::to_string(root.serial) +
              " needs more signatures than it has keys.";
      return false;
    }
    // Twice kMaxRootKeys, because a set is signed by keys of the set before it and of its own.
    if (!ReadSignatures(reader, "rotate-sign", root.signatures, error, 2 * kMaxRootKeys)) return false;
    roots.push_back(std::move(root));
  }
  return true;
}

bool ReadKeys(LineReader& reader, KeysSection& keys, std::string& error) {
  // Root sections come first and may be absent: ReadRoots returns true when the next line is not
  // root-serial.
  if (!ReadRoots(reader, keys.roots, error)) return false;
  const auto serial = reader.Value("keys-serial");
  const auto parsedSerial = serial ? ParseCount<std::uint64_t>(*serial, kMaxSerial) : std::nullopt;
  if (!parsedSerial) {
    error = "The signed statement's \"keys-serial\" line is missing or not valid.";
    return false;
  }
  keys.serial = *parsedSerial;
  // Each key line holds role, key and expiry in that order; only the roles release and freshness
  // exist, and at most kMaxStatementKeys lines are kept.
  while (reader.NextStartsWith("key")) {
    const auto rest = reader.Value("key");
    const auto [role, tail] = SplitWord(rest.value_or(""));
    const auto [key, expires] = SplitWord(tail);
    const auto parsedKey = ParsePublicKey(key);
    const auto parsedExpires = ParseUtc(expires);
    if ((role != "release" && role != "freshness") || !parsedKey || !parsedExpires ||
        keys.keys.size() == kMaxStatementKeys) {
      error = "The signed statement holds a damaged or surplus \"key\" line.";
      return false;
    }
    keys.keys.push_back({role == "release" ? KeyRole::Release : KeyRole::Freshness, *parsedKey,
                         *parsedExpires});
  }
  // Optional and fixed in place: if reset-serials came before it, this test fails, reset-serials
  // is taken, and ReadSignatures reports that the max-expiry-days line should be a root-sign line.
  if (reader.NextStartsWith("max-expiry-days")) {
    const auto days = ParseCount<int>(reader.Value("max-expiry-days").value_or(""), kLongestMaxExpiryDays);
    if (!days) {
      error = "The signed statement's \"max-expiry-days\" is not a number of days from 1 to " +
              std::to_string(kLongestMaxExpiryDays) + ".";
      return false;
    }
    keys.maxExpiryDays = *days;
  }
  keys.resetSerials = reader.Exactly("reset-serials");
  return ReadSignatures(reader, "root-sign", keys.signatures, error);
}

std::vector<std::string_view> SplitLines(std::string_view text, std::string& error) {
  std::vector<std::string_view> lines;
  // With a final line feed, find below always succeeds and no empty last line arises, so an empty
  // result always comes with an error set.
  if (text.empty() || text.back() != '\n') {
    error = "The signed statement does not end with a complete line.";
    return {};
  }
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find('\n', at);
    // Blank lines inside the text become empty views and a carriage return stays part of its line;
    // either fails the matching later.
    const std::string_view line = text.substr(at, end - at);
    if (line.size() > kMaxLine) {
      error = "The signed statement holds an overlong line.";
      return {};
    }
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

}  // namespace

const char* RoleName(KeyRole role) { return role == KeyRole::Release ? "release" : "freshness"; }

std::string RootMessage(const RootSection& root) {
  // The role line, then the section's lines without their signature lines, so no signature covers
  // itself.
  std::string message(kRootRole);
  return message.append("\n").append(RootLines(root));
}

std::string KeysMessage(const KeysSection& keys) {
  std::string message(kKeysRole);
  return message.append("\n").append(KeysLines(keys));
}

std::string ReleaseMessage(const ReleaseSection& release) {
  std::string message(kReleaseRole);
  return message.append("\n").append(ReleaseLines(release));
}

DigestValue ReleaseDigest(const ReleaseSection& release) {
  const std::string message = ReleaseMessage(release);
  return *DigestOf(AsBytes(message));
}

std::string FreshnessMessage(const Statement& statement) {
  std::string covered;
  // The covered text is every root message in order, then the keys and release messages, joined
  // with nothing beyond their own line feeds.
  for (const RootSection& root : statement.keys.roots) covered.append(RootMessage(root));
  covered.append(KeysMessage(statement.keys)).append(ReleaseMessage(statement.release));
  std::string message(kFreshnessRole);
  // The message reads: the freshness role line, statement-sha256 with the hex of that hash, then
  // the signed and expires lines.
  message.append("\nstatement-sha256 ").append(DigestHex(*DigestOf(AsBytes(covered))));
  message.append("\n").append(FreshnessLines(statement.freshness));
  return message;
}

std::string FormatKeysSection(const KeysSection& keys) {
  std::string text;
  // Each root section is followed by its rotate-sign lines, then come the keys lines and the
  // root-sign lines: the order ReadKeys reads.
  for (const RootSection& root : keys.roots) {
    text.append(RootLines(root));
    for (const auto& signature : root.signatures) text.append(SignatureLine("rotate-sign", signature));
  }
  text.append(KeysLines(keys));
  for (const auto& signature : keys.signatures) text.append(SignatureLine("root-sign", signature));
  return text;
}

std::string FormatStatement(const Statement& statement) {
  // Magic line, keys section, release lines with release-sign, freshness lines with fresh-sign:
  // the order ParseStatement reads.
  std::string text(kMagic);
  text.append("\n").append(FormatKeysSection(statement.keys));
  text.append(ReleaseLines(statement.release));
  for (const auto& signature : statement.release.signatures)
    text.append(SignatureLine("release-sign", signature));
  text.append(FreshnessLines(statement.freshness));
  for (const auto& signature : statement.freshness.signatures)
    text.append(SignatureLine("fresh-sign", signature));
  return text;
}

StatementParse ParseStatement(std::string_view text) {
  StatementParse parse;
  // The size limit comes before any splitting, so no more than 16 KiB of text is ever split.
  if (text.size() > kMaxStatementSize) {
    parse.error = "The signed statement is too long.";
    return parse;
  }
  auto lines = SplitLines(text, parse.error);
  if (lines.empty()) return parse;
  if (lines.front() != kMagic) {
    parse.error = "The signed statement is not a ZarnX update statement of version 2.";
    return parse;
  }
  LineReader reader(std::move(lines));
  // Consumes the magic line just compared, so the reader starts at the root or keys section.
  reader.Exactly(kMagic);
  Statement statement;
  if (!ReadKeys(reader, statement.keys, parse.error)) return parse;

  ReleaseSection& release = statement.release;
  // All four release lines are read in order before one combined test; once one is missing, the
  // later reads meet the wrong line and fail as well, so one sentence covers them.
  const auto serial = reader.Value("release-serial");
  const auto parsedSerial = serial ? ParseCount<std::uint64_t>(*serial, kMaxSerial) : std::nullopt;
  const auto recordDigest = DigestValueOf(reader.Value("record-sha256"));
  const auto size = reader.Value("setup-size");
  const auto parsedSize = size ? ParseCount<std::int64_t>(*size, kMaxSetupSize) : std::nullopt;
  const auto setupDigest = DigestValueOf(reader.Value("setup-sha256"));
  if (!parsedSerial || !recordDigest || !parsedSize || !setupDigest) {
    parse.error = "The signed statement's release section is incomplete or not valid.";
    return parse;
  }
  release.serial = *parsedSerial;
  release.recordDigest = *recordDigest;
  release.setupSize = *parsedSize;
  release.setupDigest = *setupDigest;
  if (!ReadSignatures(reader, "release-sign", release.signatures, parse.error)) return parse;

  const auto signedAt = TimeOf(reader.Value("signed"));
  const auto expires = TimeOf(reader.Value("expires"));
  if (!signedAt || !expires) {
    parse.error = "The signed statement's freshness section is incomplete or not valid.";
    return parse;
  }
  statement.freshness.signedAt = *signedAt;
  statement.freshness.expires = *expires;
  if (!ReadSignatures(reader, "fresh-sign", statement.freshness.signatures, parse.error))
    return parse;
  if (!reader.AtEnd()) {
    parse.error = "The signed statement holds a line it should not (line " +
                  std::to_string(reader.LineNumber()) + ").";
    return parse;
  }
  // The statement is set only here; on every earlier return it stays empty and error holds the
  // reason.
  parse.statement = std::move(statement);
  return parse;
}

std::optional<KeysSection> ParseKeysSection(std::string_view text, std::string* error) {
  std::string why;
  // No magic line is expected: the text starts at root-serial or keys-serial, as FormatKeysSection
  // writes it.
  auto lines = SplitLines(text, why);
  KeysSection keys;
  if (!lines.empty()) {
    LineReader reader(std::move(lines));
    if (ReadKeys(reader, keys, why) && reader.AtEnd()) return keys;
    // ReadKeys succeeded but lines remain, and nothing has set an error yet.
    if (why.empty()) why = "The keys section holds a line it should not.";
  }
  if (error) *error = why;
  return std::nullopt;
}

ManifestSignature SignMessage(std::string_view message, const SecretKey& key) {
  // The public half is taken from the secret key itself, so each signature carries the key that
  // made it.
  return {PublicKeyOf(key), SignBytes(AsBytes(message), key)};
}

bool VerifyMessage(std::string_view message, const ManifestSignature& signature) {
  // Checks only that signature.key made this signature over message; whether that key is one to
  // accept is not decided here.
  return VerifyBytes(AsBytes(message), signature.signature, signature.key);
}

}  // namespace zarnx
