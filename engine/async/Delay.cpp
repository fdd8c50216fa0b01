/*
 * Keeps waiting coroutines in a map ordered by due time and resumes or abandons them in batches. A
 * delay stores its coroutine in a waiter inside the coroutine's own frame and queues a pointer to
 * it. The frame stays suspended, and the pointer valid, until RunDue or DropAll takes it out.
 */
#include "engine/async/Delay.h"

#include <vector>

#include "engine/core/Engine.h"

namespace engine {

void TimerQueue::Add(std::chrono::nanoseconds due, Waiter* waiter) {
  std::lock_guard lock(m_Mutex);
  m_Waiters.emplace(std::make_pair(due.count(), ++m_Sequence), waiter);
}

size_t TimerQueue::RunDue(std::chrono::nanoseconds now) {
  std::vector<Waiter*> due;
  {
    std::lock_guard lock(m_Mutex);
    // The largest sequence number makes the bound include waiters due exactly now: at 100, keys
    // (100, 1) and (100, 7) are taken and (101, 2) stays.
    auto end = m_Waiters.upper_bound({now.count(), UINT64_MAX});
    for (auto it = m_Waiters.begin(); it != end; ++it) due.push_back(it->second);
    m_Waiters.erase(m_Waiters.begin(), end);
  }
  // Outside the lock, because a resumed coroutine may start another delay and Add locks the same
  // mutex. The waiter may be gone once Resume returns.
  for (Waiter* w : due) w->task.Resume();
  return due.size();
}

size_t TimerQueue::DropAll() {
  std::vector<Waiter*> all;
  {
    std::lock_guard lock(m_Mutex);
    for (auto& [key, w] : m_Waiters) all.push_back(w);
    m_Waiters.clear();
  }
  for (Waiter* w : all) w->task.Abandon();
  return all.size();
}

size_t TimerQueue::Count() const {
  std::lock_guard lock(m_Mutex);
  return m_Waiters.size();
}

std::optional<std::chrono::nanoseconds> TimerQueue::NextDue() const {
  std::lock_guard lock(m_Mutex);
  if (m_Waiters.empty()) return std::nullopt;
  return std::chrono::nanoseconds(m_Waiters.begin()->first.first);
}

namespace {

struct DelayAwaiter {
  std::chrono::nanoseconds duration;
  TimerQueue::Waiter waiter;

  bool await_ready() const noexcept { return duration.count() <= 0; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    // Set before Add, since from then on RunDue may resume the coroutine.
    waiter.task = internal::SuspendedTask(h);
    Engine& engine = Engine::Current();
    engine.Timers().Add(engine.GetClock().RealtimeNanos() + duration, &waiter);
  }
  void await_resume() const noexcept {}
};

}  // namespace

Task<void> Delay(std::chrono::milliseconds duration) {
  co_await DelayAwaiter{std::chrono::duration_cast<std::chrono::nanoseconds>(duration), {}};
}

Task<void> Delay(double seconds) {
  co_await DelayAwaiter{std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9)), {}};
}

}  // namespace engine
