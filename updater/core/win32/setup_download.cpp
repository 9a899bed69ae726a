// The download on Windows: the body goes to a new hidden file in the download folder and through
// the digest as it is written; only a file of exactly the announced size whose SHA-256 is the
// signed one gets its final name. It is then opened again sharing only reading and handed on
// held, so nobody can change it before it is started (core/verified_file.h).
#include "core/setup_download.h"

#include <windows.h>

#include <chrono>

#include "core/download_folder.h"
#include "core/signature.h"

namespace zarnx {
namespace {

using Clock = std::chrono::steady_clock;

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

// Owns the temporary file until it is renamed: closing it removes it unless it was kept.
class PartFile {
 public:
  explicit PartFile(std::filesystem::path path) : path_(std::move(path)) {
    // CREATE_NEW: never open an existing file, so a planted one cannot receive the bytes.
    handle_ = ::CreateFileW(path_.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_HIDDEN, nullptr);
  }
  ~PartFile() {
    Close();
    if (!kept_) ::DeleteFileW(path_.wstring().c_str());
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  const std::filesystem::path& Path() const { return path_; }
  bool WriteAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      if (!::WriteFile(handle_, bytes.data(), piece, &written, nullptr) || written == 0) return false;
      bytes = bytes.subspan(written);
    }
    return true;
  }
  void Close() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  void Keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool kept_ = false;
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
  if (auto why = CheckPrivateFolder(request.folder); !why.empty()) return Fail(report, why);
  const auto nameTaken = [&] {
    return Fail(report, "The download folder " + request.folder.string() + " holds a " +
                            request.fileName + " that the updater did not download; it is left "
                            "as it is.");
  };
  if (!MayTakeName(request.folder, request.fileName)) return nameTaken();
  PartFile part(TemporaryName(request.folder, request.fileName));
  if (!part.IsOpen())
    return Fail(report, "The setup file could not be created in " + request.folder.string() + ".");

  Digest digest;
  bool writeFailed = false;
  const auto start = Clock::now();
  TransferRequest transfer;
  transfer.url = request.url;
  transfer.options = request.options;
  transfer.options.cancel = &progress.cancelRequested;
  transfer.maxBytes = request.size;
  std::int64_t received = 0;
  report.transfer = RunTransfer(transfer, [&](std::span<const std::uint8_t> chunk) {
    if (!part.WriteAll(chunk)) {
      writeFailed = true;
      return false;
    }
    digest.Update(chunk);
    const std::int64_t before = received;
    received += static_cast<std::int64_t>(chunk.size());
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
  const auto value = digest.Finish();
  if (request.digest && (!value || *value != *request.digest))
    return Fail(report, "The setup file is not the one the maker signed (its SHA-256 differs).");
  if (!MayTakeName(request.folder, request.fileName)) return nameTaken();
  part.Close();
  if (!::MoveFileExW(part.Path().wstring().c_str(), target.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return Fail(report, "The setup file could not be saved as " + target.string() + ".");
  part.Keep();
  ::SetFileAttributesW(target.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
  RecordOwnDownload(request.folder, request.fileName);

  report.outcome = DownloadOutcome::Completed;
  report.savedAs = target;
  if (request.digest) {
    // From here on nobody may write, rename or delete it; its bytes are checked again through
    // this handle before it is started.
    HANDLE held = ::CreateFileW(target.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (held == INVALID_HANDLE_VALUE)
      return Fail(report, "The setup file " + target.string() + " could not be opened again.");
    report.file = std::make_shared<VerifiedFile>(held, target, request.size, *request.digest);
  }
  return report;
}

}  // namespace zarnx
