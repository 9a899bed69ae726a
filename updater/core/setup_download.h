// Downloading the setup file: stream the body to a new temporary file in the target folder,
// digest the file on a second thread as it grows (core/file_hasher.h), and give it its final
// name only when exactly the announced number of bytes arrived and their SHA-256 is the one
// the maker signed. A cancelled, short, long or mismatching transfer leaves no file behind
// and is never reported as completed. A completed download hands back the file held open
// (core/verified_file.h), so the bytes started later can be checked to be the bytes verified.
//
// Memory stays constant: the body goes to disk in the chunks the transfer hands over.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/digest.h"
#include "core/http_transfer.h"
#include "core/verified_file.h"
#include "core/worker_thread.h"

namespace zarnx {

inline constexpr std::int64_t kBlockSize = 1024;

struct DownloadRequest {
  std::string url;                     // the setup address from the record
  std::int64_t size = 0;               // SetupSize: the exact number of bytes expected
  std::filesystem::path folder;        // where the file lands
  std::string fileName;                // a checked plain file name
  std::optional<DigestValue> digest;   // the signed SHA-256; empty only to measure the bare transfer
  ConnectionOptions options;           // its cancel flag is ignored: the progress record has one
  std::size_t bufferSize = 0;
};

// Shared between the download and whoever shows its progress on another thread.
struct DownloadProgress {
  std::atomic<bool> cancelRequested{false};
  std::atomic<std::int64_t> received{0};
  std::atomic<std::int64_t> elapsedMs{0};  // since the body transfer started, at the last block
};

enum class DownloadOutcome { Completed, Cancelled, Failed };

struct DownloadReport {
  DownloadOutcome outcome = DownloadOutcome::Failed;
  std::string reason;                  // why it failed, for the user
  std::filesystem::path savedAs;       // set only when Completed
  std::shared_ptr<VerifiedFile> file;  // set only when Completed with a digest to check
  std::int64_t received = 0;
  std::int64_t elapsedMs = 0;
  TransferResult transfer;
};

// Runs on the calling thread.
DownloadReport DownloadSetup(const DownloadRequest& request, DownloadProgress& progress);

// The same download on a worker thread, so a window stays responsive.
class DownloadJob {
 public:
  explicit DownloadJob(DownloadRequest request);
  ~DownloadJob();  // cancels and waits
  DownloadJob(const DownloadJob&) = delete;
  DownloadJob& operator=(const DownloadJob&) = delete;

  void RequestCancel() { progress_.cancelRequested = true; }
  const DownloadProgress& Progress() const { return progress_; }
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // Valid once Finished() is true.
  const DownloadReport& Report() const { return report_; }

 private:
  DownloadRequest request_;
  DownloadProgress progress_;
  DownloadReport report_;
  std::atomic<bool> finished_{false};
  WorkerThread thread_;
};

}  // namespace zarnx
