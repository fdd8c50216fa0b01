// Frame routines: awaitables that resume a coroutine at a point of the frame loop, on the main
// thread.
//   co_await NextFrame();        the frame-routine phase of the next frame (after the updates)
//   co_await EndOfFrame();       the end-of-frame phase of this frame (of the next one when already
//                                in that phase)
//   co_await WaitSeconds(s);     the frame-routine phase of the first later frame whose game time
//                                has reached the wait's start plus s
// Given an owner object, a routine whose owner has been destroyed when it comes due does not go on:
// the await throws OperationCanceledException, which unwinds the routine quietly. At engine
// shutdown the tasks waiting in pending routines are abandoned: they never go on, and their frames
// are freed.
#pragma once

#include <coroutine>
#include <memory>
#include <vector>

#include "engine/async/internal/TaskPromise.h"
#include "engine/core/Object.h"

namespace engine {

class RoutineScheduler {
 public:
  struct Waiter {
    internal::SuspendedTask task;
    std::shared_ptr<ObjectLifetime> owner;
    int dueFrame = 0;
    double dueTime = -1.0;
    bool cancelled = false;
  };

  void AddFrameWaiter(Waiter* waiter) { m_FrameWaiters.push_back(waiter); }
  void AddEndOfFrameWaiter(Waiter* waiter) { m_EndOfFrameWaiters.push_back(waiter); }

  void RunFrameRoutines(int frame, double time);
  void RunEndOfFrame();
  // At shutdown: abandons every waiter.
  size_t DropAll();
  size_t Count() const { return m_FrameWaiters.size() + m_EndOfFrameWaiters.size(); }

 private:
  static void Resume(Waiter* w, bool cancelled);
  std::vector<Waiter*> m_FrameWaiters;
  std::vector<Waiter*> m_EndOfFrameWaiters;
};

class FrameAwaiter {
 public:
  enum class Kind { NextFrame, EndOfFrame, Seconds };
  FrameAwaiter(Kind kind, double seconds, const Object* owner);

  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    Suspend(internal::SuspendedTask(h));
  }
  void await_resume() const;

 private:
  void Suspend(internal::SuspendedTask task);

  Kind m_Kind;
  double m_Seconds;
  RoutineScheduler::Waiter m_Waiter;
};

inline FrameAwaiter NextFrame() { return {FrameAwaiter::Kind::NextFrame, 0.0, nullptr}; }
inline FrameAwaiter NextFrame(const Object& owner) {
  return {FrameAwaiter::Kind::NextFrame, 0.0, &owner};
}
inline FrameAwaiter EndOfFrame() { return {FrameAwaiter::Kind::EndOfFrame, 0.0, nullptr}; }
inline FrameAwaiter EndOfFrame(const Object& owner) {
  return {FrameAwaiter::Kind::EndOfFrame, 0.0, &owner};
}
inline FrameAwaiter WaitSeconds(double seconds) {
  return {FrameAwaiter::Kind::Seconds, seconds, nullptr};
}
inline FrameAwaiter WaitSeconds(double seconds, const Object& owner) {
  return {FrameAwaiter::Kind::Seconds, seconds, &owner};
}

}  // namespace engine
