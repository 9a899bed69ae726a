#include "core/worker_thread.h"

#include <windows.h>

namespace zarnx {

struct WorkerThread::State {
  std::function<void()> work;
  HANDLE thread = nullptr;
};

namespace {
DWORD WINAPI RunWork(void* parameter) {
  static_cast<WorkerThread::State*>(parameter)->work();
  return 0;
}
}  // namespace

WorkerThread::WorkerThread(std::function<void()> work) : state_(std::make_unique<State>()) {
  state_->work = std::move(work);
  state_->thread = ::CreateThread(nullptr, 0, RunWork, state_.get(), 0, nullptr);
  // Without a thread the work still has to happen: run it here, the caller only waits longer.
  if (!state_->thread) state_->work();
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
  if (!state_ || !state_->thread) return;
  ::WaitForSingleObject(state_->thread, INFINITE);
  ::CloseHandle(state_->thread);
  state_->thread = nullptr;
}

}  // namespace zarnx
