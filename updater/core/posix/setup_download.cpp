#include "core/setup_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "core/download_folder.h"
#include "core/file_hasher.h"
#include "core/signature.h"

namespace zarnx {
namespace {

using Clock = std::chrono::steady_clock;

// Large receive chunks mean fewer system calls per megabyte; still a constant amount of memory.
constexpr std::size_t kReceiveBuffer = 256 * 1024;

// A name nobody else picks in the same folder: hidden, random, and clearly not the setup file.
std::filesystem::path TemporaryName(const std::filesystem::path& folder, const std::string& name) {
  std::uint8_t random[8];
  RandomBytes(random);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : random) {
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 15]);
  }
  return folder / ("." + name + "." + hex + kPartSuffix);
}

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

DownloadReport Fail(DownloadReport report, std::string reason) {
  report.outcome = DownloadOutcome::Failed;
  report.reason = std::move(reason);
  return report;
}

}  // namespace

DownloadReport DownloadSetup(const DownloadRequest& request, DownloadProgress& progress) {
  DownloadReport report;
  const std::filesystem::path target = request.folder / request.fileName;
  // Only a folder no one else can change keeps the verified file what it was when it is opened.
  if (auto why = CheckPrivateFolder(request.folder); !why.empty()) return Fail(report, why);
  const auto nameTaken = [&] {
    return Fail(report, "The download folder " + request.folder.string() + " holds a " +
                            request.fileName + " that the updater did not download; it is left "
                            "as it is.");
  };
  if (!MayTakeName(request.folder, request.fileName)) return nameTaken();
  PartFile part(TemporaryName(request.folder, request.fileName));
  if (part.Fd() < 0)
    return Fail(report, "The setup file could not be created in " + request.folder.string() + ".");

  std::optional<TrailingFileHasher> hasher;
  if (request.digest) hasher.emplace(part.Fd());
  bool writeFailed = false;
  const auto start = Clock::now();

  TransferRequest transfer;
  transfer.url = request.url;
  transfer.options = request.options;
  transfer.options.cancel = &progress.cancelRequested;
  transfer.maxBytes = request.size;
  transfer.bufferSize = request.bufferSize > 0 ? request.bufferSize : kReceiveBuffer;
  std::int64_t received = 0;
  report.transfer = RunTransfer(transfer, [&](std::span<const std::uint8_t> chunk) {
    if (!WriteAll(part.Fd(), chunk)) {
      writeFailed = true;
      return false;
    }
    const std::int64_t before = received;
    received += static_cast<std::int64_t>(chunk.size());
    if (hasher) hasher->Written(received);
    const bool fullBlockDone = received / kBlockSize != before / kBlockSize;
    progress.elapsedMs.store(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
        std::memory_order_relaxed);
    progress.received.store(received, std::memory_order_relaxed);
    // A cancel is honoured once a full block has gone through.
    return !(fullBlockDone && progress.cancelRequested.load(std::memory_order_relaxed));
  });
  report.received = received;
  report.elapsedMs = progress.elapsedMs.load();

  const TransferError error = report.transfer.error;
  if (error == TransferError::Cancelled ||
      (error == TransferError::StoppedBySink && !writeFailed)) {
    report.outcome = DownloadOutcome::Cancelled;
    return report;
  }
  if (writeFailed) return Fail(report, "The setup file could not be written (disk full?).");
  if (error != TransferError::None) return Fail(report, DescribeTransfer(report.transfer));
  if (received != request.size) {
    return Fail(report, "The server sent " + std::to_string(received) + " of the " +
                            std::to_string(request.size) + " bytes announced.");
  }
  if (hasher) {
    const auto digest = hasher->Finish();
    if (!digest) return Fail(report, "The setup file could not be read back for its check.");
    if (*digest != *request.digest)
      return Fail(report, "The setup file is not the one the maker signed (its SHA-256 differs).");
    // Verified bytes are not for rewriting, not even by accident.
    struct stat info {};
    if (::fstat(part.Fd(), &info) == 0) ::fchmod(part.Fd(), info.st_mode & ~mode_t{0222});
  }
  if (!MayTakeName(request.folder, request.fileName)) return nameTaken();
  std::error_code renameError;
  std::filesystem::rename(part.Path(), target, renameError);
  if (renameError) return Fail(report, "The setup file could not be saved as " + target.string() + ".");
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
