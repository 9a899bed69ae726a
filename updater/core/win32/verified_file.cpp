#include "core/verified_file.h"

#include <windows.h>

#include <vector>

#include "core/download_folder.h"

namespace zarnx {
namespace {

bool SameFile(HANDLE held, const std::filesystem::path& path) {
  // Opening the name to compare identities needs read sharing only, which the held handle allows.
  HANDLE named = ::CreateFileW(path.wstring().c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  const bool same = ::GetFileInformationByHandle(held, &a) && ::GetFileInformationByHandle(named, &b) &&
                    !(b.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  ::CloseHandle(named);
  return same;
}

std::optional<DigestValue> DigestOfHandle(HANDLE file, std::int64_t size) {
  LARGE_INTEGER zero{};
  if (!::SetFilePointerEx(file, zero, nullptr, FILE_BEGIN)) return std::nullopt;
  std::vector<std::uint8_t> buffer(1 << 20);
  Digest digest;
  for (std::int64_t left = size; left > 0;) {
    const DWORD want = static_cast<DWORD>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
    DWORD got = 0;
    if (!::ReadFile(file, buffer.data(), want, &got, nullptr) || got == 0) return std::nullopt;
    digest.Update(std::span<const std::uint8_t>(buffer.data(), got));
    left -= got;
  }
  return digest.Finish();
}

}  // namespace

VerifiedFile::VerifiedFile(NativeFile fd, std::filesystem::path path, std::int64_t size,
                           const DigestValue& digest)
    : fd_(fd), path_(std::move(path)), size_(size), digest_(digest) {}

VerifiedFile::~VerifiedFile() {
  if (fd_ && fd_ != INVALID_HANDLE_VALUE) ::CloseHandle(fd_);
}

std::string VerifiedFile::ConfirmUnchanged() const {
  LARGE_INTEGER held{};
  if (!fd_ || fd_ == INVALID_HANDLE_VALUE || !::GetFileSizeEx(fd_, &held))
    return "The downloaded setup file can no longer be read.";
  if (auto why = CheckPrivateFolder(path_.parent_path()); !why.empty()) return why;
  if (::GetFileAttributesW(path_.wstring().c_str()) == INVALID_FILE_ATTRIBUTES)
    return "The downloaded setup file " + path_.string() + " is gone.";
  if (!SameFile(fd_, path_))
    return "The downloaded setup file " + path_.string() + " was replaced after it was checked.";
  if (held.QuadPart != size_)
    return "The downloaded setup file " + path_.string() + " changed size after it was checked.";
  const auto digest = DigestOfHandle(fd_, size_);
  if (!digest || *digest != digest_)
    return "The downloaded setup file " + path_.string() + " was changed after it was checked.";
  return {};
}

}  // namespace zarnx
