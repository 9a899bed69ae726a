#include "core/verified_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/download_folder.h"
#include "core/file_hasher.h"

namespace zarnx {

VerifiedFile::VerifiedFile(int fd, std::filesystem::path path, std::int64_t size,
                           const DigestValue& digest)
    : fd_(fd), path_(std::move(path)), size_(size), digest_(digest) {}

VerifiedFile::~VerifiedFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string VerifiedFile::ConfirmUnchanged() const {
  struct stat held {};
  struct stat named {};
  if (fd_ < 0 || ::fstat(fd_, &held) != 0)
    return "The downloaded setup file can no longer be read.";
  if (auto why = CheckPrivateFolder(path_.parent_path()); !why.empty()) return why;
  if (::lstat(path_.c_str(), &named) != 0)
    return "The downloaded setup file " + path_.string() + " is gone.";
  if (!S_ISREG(named.st_mode) || named.st_dev != held.st_dev || named.st_ino != held.st_ino)
    return "The downloaded setup file " + path_.string() +
           " was replaced after it was checked.";
  if (held.st_size != size_)
    return "The downloaded setup file " + path_.string() + " changed size after it was checked.";
  const auto digest = DigestOfFile(fd_, size_);
  if (!digest || *digest != digest_)
    return "The downloaded setup file " + path_.string() + " was changed after it was checked.";
  return {};
}

}  // namespace zarnx
