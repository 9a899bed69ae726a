#include "core/settings.h"

#include <algorithm>
#include <charconv>

#include "core/ini_text.h"
#include "core/manifest.h"

namespace zarnx {
namespace {

// A positive whole number, or the default when absent or not a number.
long PositiveOr(const std::optional<std::string>& text, long fallback) {
  if (!text) return fallback;
  long value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  return error == std::errc() && end == text->data() + text->size() && value > 0 ? value : fallback;
}

std::uint64_t SerialOr0(const std::optional<std::string>& text) {
  if (!text) return 0;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  return error == std::errc() && end == text->data() + text->size() ? value : 0;
}

TrustState ReadState(std::string_view text) {
  TrustState state;
  state.releaseSerial = SerialOr0(IniValue(text, kStateSection, kHighestSerialKey));
  state.keysSerial = SerialOr0(IniValue(text, kStateSection, kKeysSerialKey));
  if (auto digest = IniValue(text, kStateSection, kReleaseDigestKey))
    state.releaseDigest = ParseDigestHex(*digest);
  if (auto time = IniValue(text, kStateSection, kSignedTimeKey))
    state.signedAt = ParseUtc(*time).value_or(0);
  return state;
}

std::filesystem::path Resolve(const std::string& value, const std::filesystem::path& folder) {
  const std::filesystem::path path(value);
  return path.is_absolute() ? path : folder / path;
}

}  // namespace

// Shown in quotes; a hostile or mistyped value is cut short rather than filling the window.
std::string Quoted(std::string_view value) {
  constexpr std::size_t kShown = 60;
  std::string shown(value.substr(0, kShown));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return "\"" + shown + (value.size() > kShown ? "...\"" : "\"");
}

UpdaterSettings ParseUpdaterSettings(std::string_view text, std::string_view fallback,
                                     const std::filesystem::path& programFolder) {
  auto value = [&](std::string_view key) {
    auto own = IniValue(text, kSettingsSection, key);
    return own ? own : IniValue(fallback, kSettingsSection, key);
  };

  UpdaterSettings settings;
  settings.updateUrl = value("UpdateURL").value_or("");
  if (settings.updateUrl.empty())
    settings.problems.push_back("it names no update address (UpdateURL=)");
  else if (!IsAcceptedAddress(settings.updateUrl))
    settings.problems.push_back("its UpdateURL " + Quoted(settings.updateUrl) +
                                " is not an https address");

  // One or more keys, separated by commas or blanks (base64 holds neither).
  const std::string keys = value("PublicKey").value_or("");
  bool anyKey = false;
  for (std::size_t at = 0; at < keys.size();) {
    const auto begin = keys.find_first_not_of(", \t", at);
    if (begin == std::string::npos) break;
    anyKey = true;
    const auto end = std::min(keys.find_first_of(", \t", begin), keys.size());
    const std::string_view word(keys.data() + begin, end - begin);
    if (auto key = ParsePublicKey(word))
      settings.publicKeys.push_back(*key);
    else
      settings.problems.push_back("its PublicKey holds " + Quoted(word) +
                                  ", which is not a key printed by zarnx-sign");
    at = end;
  }
  if (!anyKey)
    settings.problems.push_back("it names no maker's key (PublicKey=)");

  if (auto ca = value("CAFile"); ca && !ca->empty())
    settings.extraCaFile = Resolve(*ca, programFolder).string();
  if (auto engine = value("EngineComponent"); engine && !engine->empty())
    settings.engineComponent = Resolve(*engine, programFolder);

  TransferLimits& limits = settings.limits;
  limits.connectTimeoutSeconds = PositiveOr(value("ConnectTimeout"), limits.connectTimeoutSeconds);
  limits.stallSeconds = PositiveOr(value("StallTimeout"), limits.stallSeconds);
  limits.minimumBytesPerSecond = PositiveOr(value("MinimumSpeed"), limits.minimumBytesPerSecond);
  limits.deadlineSeconds = PositiveOr(value("Deadline"), kDefaultDeadlineSeconds);

  if (auto threshold = value("RootThreshold")) {
    const long k = PositiveOr(threshold, 0);
    if (k < 1 || k > static_cast<long>(std::max<std::size_t>(settings.publicKeys.size(), 1)))
      settings.problems.push_back("its RootThreshold " + Quoted(*threshold) +
                                  " is not a number from 1 to the number of keys in PublicKey");
    else
      settings.rootThreshold = static_cast<int>(k);
  }

  // The state under the newer keys wins whole (a root-signed recovery may have lowered the
  // serials); under the same keys, the larger serial and time count.
  const TrustState own = ReadState(text), packaged = ReadState(fallback);
  TrustState& state = settings.state;
  if (own.keysSerial != packaged.keysSerial) {
    state = own.keysSerial > packaged.keysSerial ? own : packaged;
  } else {
    state = own.releaseSerial >= packaged.releaseSerial ? own : packaged;
    state.signedAt = std::max(own.signedAt, packaged.signedAt);
  }
  return settings;
}

}  // namespace zarnx
