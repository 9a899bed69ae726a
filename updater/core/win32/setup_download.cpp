// The download on Windows: the body goes to a new hidden file in the download folder and through
// the digest as it is written; only a file of exactly the announced size whose SHA-256 is the
// signed one gets its final name. It is then opened again sharing only reading and handed on
// held, so nobody can change it before it is started (core/verified_file.h).
#include "core/setup_download.h"

#include <windows.h>

#include "core/download_folder.h"
#include "core/setup_download_steps.h"

namespace zarnx {
namespace {

using namespace download_steps;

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

}  // namespace

DownloadReport DownloadSetup(const DownloadRequest& request, DownloadProgress& progress) {
  DownloadReport report;
  const std::filesystem::path target = request.folder / request.fileName;
  if (auto why = CheckPrivateFolder(request.folder); !why.empty()) return Fail(report, why);
  if (!MayTakeName(request.folder, request.fileName)) return Fail(report, NameTakenReason(request));
  PartFile part(TemporaryName(request.folder, request.fileName));
  if (!part.IsOpen()) return Fail(report, CannotCreateReason(request));

  Digest digest;
  bool writeFailed = false;
  Meter meter(progress);
  TransferRequest transfer;
  transfer.url = request.url;
  transfer.options = request.options;
  transfer.options.cancel = &progress.cancelRequested;
  transfer.maxBytes = request.size;
  report.transfer = RunTransfer(transfer, [&](std::span<const std::uint8_t> chunk) {
    if (!part.WriteAll(chunk)) {
      writeFailed = true;
      return false;
    }
    digest.Update(chunk);
    return meter.Written(chunk.size());
  });
  report.received = meter.Received();
  report.elapsedMs = progress.elapsedMs.load();
  if (auto ended = AfterTransfer(report, request, writeFailed)) return *ended;

  const auto value = digest.Finish();
  if (request.digest && !value) return Fail(report, CannotReadBackReason());
  if (request.digest && *value != *request.digest) return Fail(report, DigestDiffersReason());
  if (!MayTakeName(request.folder, request.fileName)) return Fail(report, NameTakenReason(request));
  part.Close();
  if (!::MoveFileExW(part.Path().wstring().c_str(), target.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return Fail(report, CannotSaveReason(target));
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
    if (held == INVALID_HANDLE_VALUE) return Fail(report, CannotHoldReason(target));
    report.file = std::make_shared<VerifiedFile>(held, target, request.size, *request.digest);
  }
  return report;
}

}  // namespace zarnx
