// The few file-system facts that each platform answers its own way.
#pragma once

#include <filesystem>
#include <string_view>

namespace zarnx {

// Replaces `path` with `text` as a whole: a new file is written beside it and takes its place,
// so a crash never leaves half a file. False when that fails; the old file then stays.
bool ReplaceFileWhole(const std::filesystem::path& path, std::string_view text);
// Whether this user may create files in `folder`.
bool FolderWritable(const std::filesystem::path& folder);
// The user's folders for settings (XDG config, %APPDATA%) and for cached downloads (XDG cache,
// %LOCALAPPDATA%).
std::filesystem::path UserConfigFolder();
std::filesystem::path UserCacheFolder();

}  // namespace zarnx
