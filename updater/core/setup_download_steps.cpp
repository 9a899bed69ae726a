/*
 * Builds the pieces a setup download reuses: a random hidden name for the partial file, a Meter
 * that publishes the byte count and elapsed time after each written chunk and decides when a
 * cancel takes effect, and AfterTransfer, which turns an ended transfer into a cancelled or failed
 * report or lets the checks go on. The reason functions only compose the sentences the user reads.
 */
#include "core/setup_download_steps.h"

#include "core/download_folder.h"
#include "core/signature.h"

namespace zarnx::download_steps {

// Eight random bytes become sixteen lowercase hex digits, so a name such as setup.exe yields
// ".setup.exe.<16 hex digits>" followed by kPartSuffix in the given folder.
std::filesystem::path TemporaryName(const std::filesystem::path& folder, const std::string& name) {
  std::uint8_t random[8];
  RandomBytes(random);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : random) {
    // High nibble first: the byte 0xA7 gives 'a' and then '7'.
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 15]);
  }
  return folder / ("." + name + "." + hex + kPartSuffix);
}

Meter::Meter(DownloadProgress& progress)
    : progress_(progress), start_(std::chrono::steady_clock::now()) {}

bool Meter::Written(std::size_t bytes) {
  const std::int64_t before = received_;
  received_ += static_cast<std::int64_t>(bytes);
  // A cancel is honoured only when this chunk crossed a 1024-byte boundary: with 1000 bytes before
  // and 100 written, 1100 / 1024 = 1 differs from 1000 / 1024 = 0. A chunk of 1024 bytes or more
  // always crosses one.
  const bool fullBlockDone = received_ / kBlockSize != before / kBlockSize;
  // Elapsed time and count are refreshed after every chunk, cancelled or not, so the window sees
  // the last state even when this call stops the transfer.
  progress_.elapsedMs.store(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start_)
                                .count(),
                            std::memory_order_relaxed);
  progress_.received.store(received_, std::memory_order_relaxed);
  return !(fullBlockDone && progress_.cancelRequested.load(std::memory_order_relaxed));
}

DownloadReport Fail(DownloadReport report, std::string reason) {
  report.outcome = DownloadOutcome::Failed;
  report.reason = std::move(reason);
  return report;
}

std::optional<DownloadReport> AfterTransfer(DownloadReport report, const DownloadRequest& request,
                                            bool writeFailed) {
  const TransferError error = report.transfer.error;
  // The sink stops the transfer for two reasons: a failed write, or a cancel it honoured.
  if (error == TransferError::Cancelled || (error == TransferError::StoppedBySink && !writeFailed)) {
    report.outcome = DownloadOutcome::Cancelled;
    return report;
  }
  // Tested before the transfer's own error, because a failed write also ends the transfer as
  // StoppedBySink.
  if (writeFailed) return Fail(report, "The setup file could not be written (disk full?).");
  if (error != TransferError::None) return Fail(report, DescribeTransfer(report.transfer));
  // Catches short and long bodies alike, e.g. 4990 of 5000 bytes announced.
  if (report.received != request.size)
    return Fail(report, "The server sent " + std::to_string(report.received) + " of the " +
                            std::to_string(request.size) + " bytes announced.");
  return std::nullopt;
}

std::string NameTakenReason(const DownloadRequest& request) {
  return "The download folder " + request.folder.string() + " holds a " + request.fileName +
         " that the updater did not download; it is left as it is.";
}

std::string CannotCreateReason(const DownloadRequest& request) {
  return "The setup file could not be created in " + request.folder.string() + ".";
}

std::string CannotReadBackReason() { return "The setup file could not be read back for its check."; }

std::string DigestDiffersReason() {
  return "The setup file is not the one the maker signed (its SHA-256 differs).";
}

std::string CannotSaveReason(const std::filesystem::path& target) {
  return "The setup file could not be saved as " + target.string() + ".";
}

std::string CannotHoldReason(const std::filesystem::path& target) {
  return "The setup file " + target.string() + " could not be opened again.";
}

}  // namespace zarnx::download_steps
