// Delays on the engine clock's real time. A delay that becomes due completes in the next frame's
// timer phase, on the main thread (in manual mode: after Advance, at the next RunFrame). A delay of
// zero or less completes at once. At engine shutdown the tasks waiting on pending delays are
// abandoned: they never go on, and their frames are freed.
#pragma once

#include <chrono>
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
    internal::SuspendedTask task;
  };

  // Any thread.
  void Add(std::chrono::nanoseconds due, Waiter* waiter);
  // Main thread: resumes every waiter due at `now`, in due order.
  size_t RunDue(std::chrono::nanoseconds now);
  // Main thread, at shutdown: abandons every waiter.
  size_t DropAll();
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
