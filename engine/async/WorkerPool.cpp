/*
 * Runs queued jobs on a fixed set of threads: Enqueue appends under the mutex and wakes one
 * thread, and each thread loops in Run, taking jobs from the front.
 */
#include "engine/async/WorkerPool.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

WorkerPool::WorkerPool(int threads) {
  // hardware_concurrency may report 0, which becomes 2 here; 16 becomes 8.
  if (threads <= 0)
    threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 8);
  m_Threads.reserve(static_cast<size_t>(threads));
  for (int i = 0; i < threads; ++i) m_Threads.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(m_Mutex);
    m_Stopping = true;
  }
  m_Cv.notify_all();
  for (auto& t : m_Threads) t.join();
}

WorkerPool& WorkerPool::Current() { return Engine::Current().Workers(); }

WorkerPool* WorkerPool::CurrentIfRunning() {
  return Engine::HasCurrent() ? Engine::Current().WorkersIfRunning() : nullptr;
}

void WorkerPool::Enqueue(std::function<void()> work) {
  {
    std::lock_guard lock(m_Mutex);
    m_Queue.push_back(std::move(work));
    ++m_Busy;
  }
  m_Cv.notify_one();
}

void WorkerPool::Run() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(m_Mutex);
      m_Cv.wait(lock, [this] { return m_Stopping || !m_Queue.empty(); });
      // Past the wait, an empty queue means the pool is stopping; jobs still queued are run first,
      // before the destructor's joins return.
      if (m_Queue.empty()) return;
      work = std::move(m_Queue.front());
      m_Queue.pop_front();
    }
    work();
    --m_Busy;
  }
}

}  // namespace engine
