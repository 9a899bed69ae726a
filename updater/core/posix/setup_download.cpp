#include "core/setup_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "core/download_folder.h"
#include "core/file_hasher.h"
#include "core/setup_download_steps.h"

namespace zarnx {
namespace {

using namespace download_steps;

// Large receive chunks mean fewer system calls per megabyte; still a constant amount of memory.
constexpr std::size_t kReceiveBuffer = 256 * 1024;

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// Owns the temporary file until it is renamed: closing it removes it unless it was kept.
class PartFile {
 public:
  explicit PartFile(std::filesystem::path path) : path_(std::move(path)) {
    // O_EXCL: never open an existing file, so a planted link cannot redirect the write.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  }
  ~PartFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  int Fd() const { return fd_; }
  const std::filesystem::path& Path() const { return path_; }
  // The descriptor now belongs to the caller and the file is no longer removed.
  int Release() { return std::exchange(fd_, -1); }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace

DownloadReport DownloadSetup(const DownloadRequest& request, DownloadProgress& progress) {
  DownloadReport report;
  const std::filesystem::path target = request.folder / request.fileName;
  // Only a folder no one else can change keeps the verified file what it was when it is opened.
  if (auto why = CheckPrivateFolder(request.folder); !why.empty()) return Fail(report, why);
  if (!MayTakeName(request.folder, request.fileName)) return Fail(report, NameTakenReason(request));
  PartFile part(TemporaryName(request.folder, request.fileName));
  if (part.Fd() < 0) return Fail(report, CannotCreateReason(request));

  std::optional<TrailingFileHasher> hasher;
  if (request.digest) hasher.emplace(part.Fd());
  bool writeFailed = false;
  Meter meter(progress);

  TransferRequest transfer;
  transfer.url = request.url;
  transfer.options = request.options;
  transfer.options.cancel = &progress.cancelRequested;
  transfer.maxBytes = request.size;
  transfer.bufferSize = request.bufferSize > 0 ? request.bufferSize : kReceiveBuffer;
  report.transfer = RunTransfer(transfer, [&](std::span<const std::uint8_t> chunk) {
    if (!WriteAll(part.Fd(), chunk)) {
      writeFailed = true;
      return false;
    }
    const bool goOn = meter.Written(chunk.size());
    if (hasher) hasher->Written(meter.Received());
    return goOn;
  });
  report.received = meter.Received();
  report.elapsedMs = progress.elapsedMs.load();
  if (auto ended = AfterTransfer(report, request, writeFailed)) return *ended;

  if (hasher) {
    const auto digest = hasher->Finish();
    if (!digest) return Fail(report, CannotReadBackReason());
    if (*digest != *request.digest) return Fail(report, DigestDiffersReason());
    // Verified bytes are not for rewriting, not even by accident.
    struct stat info {};
    if (::fstat(part.Fd(), &info) == 0) ::fchmod(part.Fd(), info.st_mode & ~mode_t{0222});
  }
  if (!MayTakeName(request.folder, request.fileName)) return Fail(report, NameTakenReason(request));
  std::error_code renameError;
  std::filesystem::rename(part.Path(), target, renameError);
  if (renameError) return Fail(report, CannotSaveReason(target));
  // Without the ledger line the next download of this name is refused; the file itself stands.
  RecordOwnDownload(request.folder, request.fileName);

  report.outcome = DownloadOutcome::Completed;
  report.savedAs = target;
  const int fd = part.Release();
  if (request.digest)
    report.file = std::make_shared<VerifiedFile>(fd, target, request.size, *request.digest);
  else
    ::close(fd);
  return report;
}

}  // namespace zarnx
