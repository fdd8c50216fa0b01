// The main thread's dispatcher: work posted from any thread runs on the main thread in the frame
// loop's "posted work" phase, or at once while the loop waits between frames. Task continuations
// awaited on the main thread and completed elsewhere come back through it.
//
// Once the engine stops (Stop, at the start of its shutdown) nothing posted runs any more and no
// task continuation resumes anywhere: continuations are abandoned (their frames freed without
// running on) and posted work is dropped, by DropPending on the main thread.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>

#include "engine/async/internal/TaskPromise.h"

namespace engine {

class IdleWaiter;

class Dispatcher {
 public:
  // The constructing thread becomes the main thread.
  Dispatcher();
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // The dispatcher of the running engine; nullptr when there is none.
  static Dispatcher* Current() { return s_Current.load(std::memory_order_acquire); }
  // True on the thread that runs the current engine's frame loop.
  static bool IsMainThread();

  void Post(std::function<void()> work);
  void Post(internal::SuspendedTask continuation);

  // Runs what was posted before the call; returns how many items ran.
  size_t RunPending();
  size_t PendingCount() const;

  // Main thread. From now on continuations are abandoned instead of resumed.
  void Stop() { m_Stopped.store(true, std::memory_order_release); }
  bool Stopped() const { return m_Stopped.load(std::memory_order_acquire); }
  // Main thread, once stopped: abandons the continuations posted and drops the posted work
  // without running it; returns how many items there were.
  size_t DropPending();

  // Woken on every post, so a frame loop waiting for its deadline serves posts at once.
  void SetWaker(IdleWaiter* waiter) { m_Waker.store(waiter, std::memory_order_release); }

 private:
  using Item = std::variant<std::function<void()>, internal::SuspendedTask>;
  void Push(Item item);

  static inline std::atomic<Dispatcher*> s_Current{nullptr};
  std::thread::id m_MainThread;
  mutable std::mutex m_Mutex;
  std::deque<Item> m_Queue;
  std::atomic<IdleWaiter*> m_Waker{nullptr};
  std::atomic<bool> m_Stopped{false};
};

}  // namespace engine
