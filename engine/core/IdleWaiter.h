// How the frame loop waits for its next frame's deadline: a waiter that an I/O facility can replace
// (the HTTP client waits on its sockets), woken early by posted work. The default waits on a
// condition variable.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace engine {

class IdleWaiter {
 public:
  virtual ~IdleWaiter() = default;
  // Returns after at most `timeout`, earlier when woken or when the waiter's own I/O is ready.
  virtual void Wait(std::chrono::nanoseconds timeout) = 0;
  // Any thread.
  virtual void Wake() = 0;
};

class ConditionIdleWaiter : public IdleWaiter {
 public:
  void Wait(std::chrono::nanoseconds timeout) override {
    std::unique_lock lock(m_Mutex);
    m_Cv.wait_for(lock, timeout, [this] { return m_Woken; });
    m_Woken = false;
  }
  void Wake() override {
    {
      std::lock_guard lock(m_Mutex);
      m_Woken = true;
    }
    m_Cv.notify_one();
  }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_Cv;
  bool m_Woken = false;
};

}  // namespace engine
