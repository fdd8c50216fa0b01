/*
 * Indexes are handed out one at a time from a shared atomic counter to the pool's workers and the
 * calling thread alike, so a quick thread takes more of them and the order of completion is not
 * fixed.
 */
#include "engine/render/internal/ParallelFor.h"

#include <atomic>
#include <exception>
#include <latch>
#include <mutex>

#include "engine/async/WorkerPool.h"

namespace engine::internal {

int ParallelWidth() {
  WorkerPool* pool = WorkerPool::CurrentIfRunning();
  return pool ? pool->ThreadCount() + 1 : 1;
}

void ParallelFor(int count, const std::function<void(int)>& fn) {
  if (count <= 0) return;
  WorkerPool* workers = WorkerPool::CurrentIfRunning();
  if (count == 1 || !workers) {
    for (int i = 0; i < count; ++i) fn(i);
    return;
  }
  WorkerPool& pool = *workers;
  std::atomic<int> next{0};
  std::exception_ptr error;
  std::mutex errorMutex;
  auto run = [&] {
    for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      // Catching per index lets the remaining indexes still run.
      try {
        fn(i);
      } catch (...) {
        std::lock_guard lock(errorMutex);
        if (!error) error = std::current_exception();
      }
    }
  };
  // The caller takes a share too, so a count of 3 queues at most 2 helpers.
  int helpers = std::min(count - 1, pool.ThreadCount());
  std::latch done(helpers);
  for (int h = 0; h < helpers; ++h)
    pool.Enqueue([&] {
      run();
      done.count_down();
    });
  run();
  // The queued lambdas refer to this function's locals, which must outlive every helper.
  done.wait();
  if (error) std::rethrow_exception(error);
}

}  // namespace engine::internal
