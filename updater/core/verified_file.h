// A downloaded setup file that passed its checks, held open by the updater from the moment it
// was created until it is handed to the desktop.
//
// Between the check and the hand-over (the user may read the completion message for a while)
// the folder could change: the file could be replaced, renamed or rewritten. Before anything
// is started, ConfirmUnchanged makes sure that the file still lies in a folder only this user
// can change (core/download_folder.h), so no one else can swap it between this check and the
// desktop opening it; that the name still leads to the very file the updater wrote (same
// device and inode, a plain file, not a link); and hashes that file again through the
// descriptor held open since the download, so what is started is exactly what was verified.
// On POSIX the file also loses its write permission once it is verified; on Windows the handle
// held open shares only reading, so nobody can write, rename or delete the file meanwhile.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/digest.h"

namespace zarnx {

#ifdef _WIN32
using NativeFile = void*;  // a HANDLE
#else
using NativeFile = int;
#endif

class VerifiedFile {
 public:
  // Takes ownership of `fd`, an open descriptor of the file now named `path`.
  VerifiedFile(NativeFile fd, std::filesystem::path path, std::int64_t size, const DigestValue& digest);
  ~VerifiedFile();
  VerifiedFile(const VerifiedFile&) = delete;
  VerifiedFile& operator=(const VerifiedFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Empty when Path() still names this file and it still holds the verified bytes; otherwise
  // one sentence for the user saying why it must not be started.
  std::string ConfirmUnchanged() const;

 private:
  NativeFile fd_;
  std::filesystem::path path_;
  std::int64_t size_;
  DigestValue digest_;
};

}  // namespace zarnx
