// The updater's download folder: a folder of the user's cache that the updater made for the user
// alone (on POSIX mode 700, owned by the user, not a link; on Windows a real folder, not a link
// or junction, inside the user's own profile, whose permissions are the user's alone), so that
// once a setup file is verified there, nobody else can swap, rename or rewrite it before the
// desktop opens it by its path.
//
// What lives there: setup files the updater downloaded (listed, one name a line, in the ledger
// ".zarnx-downloads"), hidden partial files of a download under way (".NAME.RANDOM.part"), and
// the lock that keeps a second updater from running at the same time. A download replaces a
// file of its name only when the ledger says the updater saved it there itself; anything else
// (a file the user put there, a link) is left as it is and the download is refused.
#pragma once

#include <filesystem>
#include <string>

namespace zarnx {

inline constexpr char kDownloadLedgerName[] = ".zarnx-downloads";
inline constexpr char kPartSuffix[] = ".part";

// Empty when `folder` exists as a directory that is not a link, belongs to this user and that
// no one else may enter or change; otherwise one sentence saying what is wrong.
std::string CheckPrivateFolder(const std::filesystem::path& folder);

// Creates `folder` (and its parents) when missing, the folder itself with mode 700; then
// checks it as CheckPrivateFolder does. An existing folder is never loosened nor "fixed": one
// that others could change may already hold their files.
std::string PreparePrivateFolder(const std::filesystem::path& folder);

// Removes the partial files a download killed before it could clean up left behind. Only call
// it while holding the lock: a running updater's partial file is not stale.
void RemoveStalePartFiles(const std::filesystem::path& folder);

// Whether a file named `name` may be written into `folder` by a download: true when no entry
// of that name exists, or when it is a plain file the ledger lists as the updater's own.
bool MayTakeName(const std::filesystem::path& folder, const std::string& name);
// Whether the ledger in `folder` lists `name`.
bool LedgerLists(const std::filesystem::path& folder, const std::string& name);
// Adds `name` to the ledger (after a download was saved under it).
bool RecordOwnDownload(const std::filesystem::path& folder, const std::string& name);

}  // namespace zarnx
