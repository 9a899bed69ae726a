// Where the updater keeps its settings and downloads, and reading and writing the settings
// files.
//
// A portable copy or a build tree (the program's folder is writable): the settings file
// beside the program.
// A system install (the program's folder is not writable): the user's file
// $XDG_CONFIG_HOME/ZarnX/ZarnXUpdateManager.ini (~/.config/..., on Windows %APPDATA%\ZarnX\...)
// is read and written, and the file beside the program is read for what the user's file does
// not set.
// Downloads always go to the user's cache folder $XDG_CACHE_HOME/ZarnX/ZarnXUpdateManager
// (~/.cache/..., on Windows %LOCALAPPDATA%\ZarnX\...), a folder made for the user alone
// (core/download_folder.h); never to the program's folder, where a record's file name could
// meet one of the program's own files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/settings.h"

namespace zarnx {

struct UpdaterPlaces {
  std::filesystem::path programFolder;
  std::filesystem::path settingsFile;        // read, and written with the state
  std::filesystem::path systemSettingsFile;  // read for defaults; empty for a portable copy
  std::filesystem::path downloadFolder;
};

// The choice itself; `userConfig` and `userCache` are the user's configuration and cache
// folders (XDG base directories).
UpdaterPlaces ChooseUpdaterPlaces(const std::filesystem::path& programFolder,
                                  const std::string& programName, bool programFolderWritable,
                                  const std::filesystem::path& userConfig,
                                  const std::filesystem::path& userCache);
// The same with the real folder's permission and the user's folders (core/platform_files.h).
UpdaterPlaces LocateUpdaterPlaces(const std::filesystem::path& programFolder,
                                  const std::string& programName);

// Reads the settings files of `places`; the problems name what is wrong, and the file.
UpdaterSettings LoadUpdaterSettings(const UpdaterPlaces& places);
// One sentence for the user naming the file(s) and every problem.
std::string DescribeSettingsProblems(const UpdaterPlaces& places, const UpdaterSettings& settings);

// Records what the updater accepted ([State]) in the settings file, keeping the rest of the file
// as it was; the file is replaced as a whole (never left half written). False when it cannot be
// written.
bool SaveTrustState(const std::filesystem::path& settingsFile, const TrustState& state);

}  // namespace zarnx
