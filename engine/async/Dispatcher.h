// The main thread's dispatcher: work posted from any thread runs on the main thread in the frame
// loop's "posted work" phase, or at once while the loop waits between frames. Task continuations
// awaited on the main thread and completed elsewhere come back through it.
#pragma once

#include <atomic>
#include <coroutine>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>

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
  void Post(std::coroutine_handle<> continuation);

  // Runs what was posted before the call; returns how many items ran.
  size_t RunPending();
  size_t PendingCount() const;

  // Woken on every post, so a frame loop waiting for its deadline serves posts at once.
  void SetWaker(IdleWaiter* waiter) { m_Waker.store(waiter, std::memory_order_release); }

 private:
  using Item = std::variant<std::function<void()>, std::coroutine_handle<>>;
  void Push(Item item);

  static inline std::atomic<Dispatcher*> s_Current{nullptr};
  std::thread::id m_MainThread;
  mutable std::mutex m_Mutex;
  std::deque<Item> m_Queue;
  std::atomic<IdleWaiter*> m_Waker{nullptr};
};

}  // namespace engine
