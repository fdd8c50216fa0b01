// Delays on the engine clock's real time. A delay that becomes due completes in the next frame's
// timer phase, on the main thread (in manual mode: after Advance, at the next RunFrame). A delay of
// zero or less completes at once. At engine shutdown pending delays end with TaskCanceledException.
#pragma once

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/async/Task.h"

namespace engine {

class TimerQueue {
 public:
  struct Waiter {
    std::coroutine_handle<> handle;
    bool cancelled = false;
  };

  // Any thread.
  void Add(std::chrono::nanoseconds due, Waiter* waiter);
  // Main thread: resumes every waiter due at `now`, in due order.
  size_t RunDue(std::chrono::nanoseconds now);
  // Resumes every waiter as cancelled.
  size_t CancelAll();
  size_t Count() const;
  std::optional<std::chrono::nanoseconds> NextDue() const;

 private:
  mutable std::mutex m_Mutex;
  std::map<std::pair<std::int64_t, std::uint64_t>, Waiter*> m_Waiters;
  std::uint64_t m_Sequence = 0;
};

Task<void> Delay(double seconds);
Task<void> Delay(std::chrono::milliseconds duration);

}  // namespace engine
