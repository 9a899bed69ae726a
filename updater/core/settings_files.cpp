#include "core/settings_files.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "core/ini_text.h"
#include "core/manifest.h"
#include "core/platform_files.h"

namespace zarnx {
namespace {

constexpr char kVendorFolder[] = "ZarnX";
// Settings files are a few hundred bytes; a file far larger is not one.
constexpr std::size_t kMaxSettingsSize = 1 << 20;

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  std::istreambuf_iterator<char> it(in), end;
  for (; it != end && text.size() < kMaxSettingsSize; ++it) text.push_back(*it);
  if (it != end) return std::nullopt;  // never half a file: it could be written back cut short
  return text;
}

}  // namespace

UpdaterPlaces ChooseUpdaterPlaces(const std::filesystem::path& programFolder,
                                  const std::string& programName, bool programFolderWritable,
                                  const std::filesystem::path& userConfig,
                                  const std::filesystem::path& userCache) {
  UpdaterPlaces places;
  places.programFolder = programFolder;
  const std::string iniName = programName + ".ini";
  if (programFolderWritable) {
    places.settingsFile = programFolder / iniName;
  } else {
    places.settingsFile = userConfig / kVendorFolder / iniName;
    places.systemSettingsFile = programFolder / iniName;
  }
  // Never the program's folder: a signed name there could replace one of the program's files.
  places.downloadFolder = userCache / kVendorFolder / programName;
  return places;
}

UpdaterPlaces LocateUpdaterPlaces(const std::filesystem::path& programFolder,
                                  const std::string& programName) {
  return ChooseUpdaterPlaces(programFolder, programName, FolderWritable(programFolder),
                             UserConfigFolder(), UserCacheFolder());
}

UpdaterSettings LoadUpdaterSettings(const UpdaterPlaces& places) {
  const auto own = ReadSmallFile(places.settingsFile);
  const auto system = places.systemSettingsFile.empty()
                          ? std::nullopt
                          : ReadSmallFile(places.systemSettingsFile);
  UpdaterSettings settings =
      ParseUpdaterSettings(SettingsTextToUtf8(own.value_or("")),
                           SettingsTextToUtf8(system.value_or("")), places.programFolder);
  if (!own && !system) {
    settings.problems.insert(settings.problems.begin(), "the file does not exist");
  } else if (!settings.extraCaFile.empty()) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(settings.extraCaFile, error) ||
        !std::ifstream(settings.extraCaFile))
      settings.problems.push_back(
          std::string("its CAFile \"").append(settings.extraCaFile).append("\" cannot be read"));
  }
  return settings;
}

std::string DescribeSettingsProblems(const UpdaterPlaces& places, const UpdaterSettings& settings) {
  std::string text = "The settings file " + places.settingsFile.string();
  if (!places.systemSettingsFile.empty())
    text += " (with defaults from " + places.systemSettingsFile.string() + ")";
  text += ": ";
  for (std::size_t i = 0; i < settings.problems.size(); ++i) {
    if (i > 0) text += "; ";
    text += settings.problems[i];
  }
  return text + ".";
}

bool SaveTrustState(const std::filesystem::path& settingsFile, const TrustState& state) {
  std::error_code error;
  std::filesystem::create_directories(settingsFile.parent_path(), error);
  const auto current = ReadSmallFile(settingsFile);
  if (!current && std::filesystem::exists(settingsFile, error)) return false;
  std::string changed = current.value_or("");
  changed = SetIniValue(changed, kStateSection, kHighestSerialKey, std::to_string(state.releaseSerial));
  if (state.releaseDigest)
    changed = SetIniValue(changed, kStateSection, kReleaseDigestKey, DigestHex(*state.releaseDigest));
  changed = SetIniValue(changed, kStateSection, kKeysSerialKey, std::to_string(state.keysSerial));
  if (state.signedAt > 0)
    changed = SetIniValue(changed, kStateSection, kSignedTimeKey, FormatUtc(state.signedAt));
  if (state.rootSerial >= 2) {
    std::string roots;
    for (const PublicKey& key : state.roots) roots.append(roots.empty() ? "" : ", ").append(FormatPublicKey(key));
    changed = SetIniValue(changed, kStateSection, kRootSerialKey, std::to_string(state.rootSerial));
    changed = SetIniValue(changed, kStateSection, kRootKeysKey, roots);
    changed = SetIniValue(changed, kStateSection, kRootKeysThresholdKey, std::to_string(state.rootThreshold));
  }
  return ReplaceFileWhole(settingsFile, changed);
}

}  // namespace zarnx
