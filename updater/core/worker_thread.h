// One piece of work on a thread of its own, joined by its owner. The Windows toolchain's C++
// library has no std::thread (its thread model is the system's own), so each platform starts
// the thread its own way behind this class.
#pragma once

#include <functional>
#include <memory>

namespace zarnx {

class WorkerThread {
 public:
  WorkerThread();
  explicit WorkerThread(std::function<void()> work);
  ~WorkerThread();  // joins
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  WorkerThread(WorkerThread&&) noexcept;
  WorkerThread& operator=(WorkerThread&&) noexcept;

  // Waits for the work to end; nothing when there is none.
  void Join();

  struct State;  // each platform's own

 private:
  std::unique_ptr<State> state_;
};

}  // namespace zarnx
