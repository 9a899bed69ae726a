#include "core/worker_thread.h"

#include <thread>

namespace zarnx {

struct WorkerThread::State {
  std::thread thread;
};

WorkerThread::WorkerThread(std::function<void()> work) : state_(std::make_unique<State>()) {
  state_->thread = std::thread(std::move(work));
}

WorkerThread::WorkerThread() = default;
WorkerThread::~WorkerThread() { Join(); }
WorkerThread::WorkerThread(WorkerThread&&) noexcept = default;
WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
  Join();
  state_ = std::move(other.state_);
  return *this;
}

void WorkerThread::Join() {
  if (state_ && state_->thread.joinable()) state_->thread.join();
}

}  // namespace zarnx
