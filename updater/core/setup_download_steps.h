// What both systems' setup downloads (core/setup_download.h) share: the temporary file's name,
// the progress and cancel rule for each chunk written, the verdict once the transfer has ended,
// and every reason a download fails, in the words the user reads.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/setup_download.h"

namespace zarnx::download_steps {

// A name nobody else picks in the same folder: hidden, random, and clearly not the setup file.
std::filesystem::path TemporaryName(const std::filesystem::path& folder, const std::string& name);

// Counts the bytes as they are written and publishes them for the window.
class Meter {
 public:
  explicit Meter(DownloadProgress& progress);
  // After a chunk is written: false once a cancel was asked for and a full block has gone through.
  bool Written(std::size_t bytes);
  std::int64_t Received() const { return received_; }

 private:
  DownloadProgress& progress_;
  std::chrono::steady_clock::time_point start_;
  std::int64_t received_ = 0;
};

DownloadReport Fail(DownloadReport report, std::string reason);

// Once the transfer has ended: the final report when it was cancelled or failed (a write that
// failed, the transfer's own error, not exactly the announced size); nullopt when the bytes are
// all there and the checks go on.
std::optional<DownloadReport> AfterTransfer(DownloadReport report, const DownloadRequest& request,
                                            bool writeFailed);

// The reasons that belong to one step of either system's download.
std::string NameTakenReason(const DownloadRequest& request);
std::string CannotCreateReason(const DownloadRequest& request);
std::string CannotReadBackReason();
std::string DigestDiffersReason();
std::string CannotSaveReason(const std::filesystem::path& target);
std::string CannotHoldReason(const std::filesystem::path& target);

}  // namespace zarnx::download_steps
