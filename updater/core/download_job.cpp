#include "core/setup_download.h"

namespace zarnx {

DownloadJob::DownloadJob(DownloadRequest request) : request_(std::move(request)) {
  thread_ = WorkerThread([this] {
    report_ = DownloadSetup(request_, progress_);
    finished_.store(true, std::memory_order_release);
  });
}

DownloadJob::~DownloadJob() {
  progress_.cancelRequested = true;
  thread_.Join();
}

}  // namespace zarnx
