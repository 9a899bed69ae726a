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
  // Replaced root keys count only whole: a serial, keys that all read, a threshold they reach.
  std::vector<std::string> bad;
  const auto roots = ParseKeyWords(IniValue(text, kStateSection, kRootKeysKey).value_or(""), &bad);
  const long threshold = PositiveOr(IniValue(text, kStateSection, kRootKeysThresholdKey), 0);
  const std::uint64_t rootSerial = SerialOr0(IniValue(text, kStateSection, kRootSerialKey));
  if (rootSerial >= 2 && bad.empty() && !roots.empty() && roots.size() <= kMaxRootKeys &&
      threshold >= 1 && threshold <= static_cast<long>(roots.size())) {
    state.rootSerial = rootSerial;
    state.roots = roots;
    state.rootThreshold = static_cast<int>(threshold);
  }
  return state;
}

std::filesystem::path Resolve(const std::string& value, const std::filesystem::path& folder) {
  const std::filesystem::path path(value);
  return path.is_absolute() ? path : folder / path;
}

}  // namespace

std::vector<PublicKey> ParseKeyWords(std::string_view text, std::vector<std::string>* bad) {
  std::vector<PublicKey> keys;
  for (std::size_t at = 0; at < text.size();) {
    const auto begin = text.find_first_not_of(", \t", at);
    if (begin == std::string_view::npos) break;
    const auto end = std::min(text.find_first_of(", \t", begin), text.size());
    const std::string_view word = text.substr(begin, end - begin);
    if (auto key = ParsePublicKey(word))
      keys.push_back(*key);
    else if (bad)
      bad->emplace_back(word);
    at = end;
  }
  return keys;
}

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

  std::vector<std::string> bad;
  settings.publicKeys = ParseKeyWords(value("PublicKey").value_or(""), &bad);
  for (const std::string& word : bad)
    settings.problems.push_back("its PublicKey holds " + Quoted(word) +
                                ", which is not a key printed by zarnx-sign");
  if (settings.publicKeys.empty() && bad.empty())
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

  // The state under newer root keys, then under newer keys, wins whole (a root-signed recovery may have lowered the
  // serials); under the same keys, the larger serial and time count.
  const TrustState own = ReadState(text), packaged = ReadState(fallback);
  TrustState& state = settings.state;
  if (own.rootSerial != packaged.rootSerial) {
    state = own.rootSerial > packaged.rootSerial ? own : packaged;
  } else if (own.keysSerial != packaged.keysSerial) {
    state = own.keysSerial > packaged.keysSerial ? own : packaged;
  } else {
    state = own.releaseSerial >= packaged.releaseSerial ? own : packaged;
    state.signedAt = std::max(own.signedAt, packaged.signedAt);
  }
  return settings;
}

}  // namespace zarnx
