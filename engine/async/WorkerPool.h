// A small pool of worker threads for background work (file checks and moves). RunOnWorker returns a
// Task for the work's result; a main-thread awaiter gets it back on the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Exceptions.h"

namespace engine {

class WorkerPool {
 public:
  // threads <= 0: the hardware's concurrency, between 2 and 8.
  explicit WorkerPool(int threads = 0);
  // Finishes the queued work, then joins.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The pool of the running engine; asked for during shutdown it stops the process (an assert),
  // so code that may run then asks CurrentIfRunning.
  static WorkerPool& Current();
  // The running engine's pool; null when no engine runs or it is shutting down.
  static WorkerPool* CurrentIfRunning();

  void Enqueue(std::function<void()> work);
  int ThreadCount() const { return static_cast<int>(m_Threads.size()); }
  // Jobs queued or running (tests on the stepped clock wait for them).
  int Busy() const { return m_Busy.load(); }

 private:
  void Run();

  std::mutex m_Mutex;
  std::condition_variable m_Cv;
  std::deque<std::function<void()>> m_Queue;
  bool m_Stopping = false;
  std::atomic<int> m_Busy{0};
  std::vector<std::thread> m_Threads;
};

// Runs `work` on a worker; the task completes on that worker with its result or exception. Once
// the engine shuts down (code run by the objects it destroys) the work does not run and the task
// ends cancelled.
template <class F>
auto RunOnWorker(F work) -> Task<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  TaskCompletionSource<R> source;
  Task<R> task = source.GetTask();
  WorkerPool* pool = WorkerPool::CurrentIfRunning();
  if (!pool) {
    source.SetException(std::make_exception_ptr(
        OperationCanceledException("the engine is shutting down: no worker runs the work")));
    return task;
  }
  pool->Enqueue([source, work = std::move(work)]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        work();
        source.SetResult();
      } else {
        source.SetResult(work());
      }
    } catch (...) {
      source.SetException(std::current_exception());
    }
  });
  return task;
}

}  // namespace engine
