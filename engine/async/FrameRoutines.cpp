/*
 * Holds suspended routines in one list per phase and resumes those that are due. An awaiter fills
 * in the waiter it contains and queues a pointer to it, so the waiter lives as long as the
 * coroutine stays suspended there. A cancelled waiter is resumed too, and await_resume then throws
 * inside the routine.
 */
#include "engine/async/FrameRoutines.h"

#include "engine/async/Dispatcher.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace engine {

void RoutineScheduler::Resume(Waiter* w, bool cancelled) {
  // Written before resuming, because await_resume reads it and the waiter may be gone afterwards.
  w->cancelled = cancelled;
  w->task.Resume();
}

void RoutineScheduler::RunFrameRoutines(int frame, double time) {
  std::vector<Waiter*> current;
  // Swapped out, so a routine that waits again while being resumed joins the emptied list and is
  // not looked at until the next call.
  current.swap(m_FrameWaiters);
  std::vector<Waiter*> keep;
  for (Waiter* w : current) {
    bool ownerGone = w->owner && !w->owner->alive.load(std::memory_order_relaxed);
    if (ownerGone)
      Resume(w, true);
    else if (frame >= w->dueFrame && (w->dueTime < 0 || time >= w->dueTime))
      Resume(w, false);
    else
      keep.push_back(w);
  }
  // Waiters added while resuming come after the ones still waiting.
  keep.insert(keep.end(), m_FrameWaiters.begin(), m_FrameWaiters.end());
  m_FrameWaiters.swap(keep);
}

void RoutineScheduler::RunEndOfFrame() {
  std::vector<Waiter*> current;
  current.swap(m_EndOfFrameWaiters);
  for (Waiter* w : current) Resume(w, w->owner && !w->owner->alive.load(std::memory_order_relaxed));
}

size_t RoutineScheduler::DropAll() {
  std::vector<Waiter*> all;
  all.swap(m_FrameWaiters);
  all.insert(all.end(), m_EndOfFrameWaiters.begin(), m_EndOfFrameWaiters.end());
  m_EndOfFrameWaiters.clear();
  for (Waiter* w : all) w->task.Abandon();
  return all.size();
}

FrameAwaiter::FrameAwaiter(Kind kind, double seconds, const Object* owner)
    : m_Kind(kind), m_Seconds(seconds) {
  if (owner) m_Waiter.owner = owner->Lifetime();
}

void FrameAwaiter::Suspend(internal::SuspendedTask task) {
  ENGINE_ASSERT(Dispatcher::IsMainThread(), "frame routines run on the main thread");
  Engine& engine = Engine::Current();
  m_Waiter.task = task;
  if (m_Kind == Kind::EndOfFrame) {
    engine.Routines().AddEndOfFrameWaiter(&m_Waiter);
    return;
  }
  m_Waiter.dueFrame = engine.GetClock().FrameCount() + 1;
  // Both conditions have to hold: a wait of 0.5 begun in frame 10 at time 2.0 gets frame 11 and
  // time 2.5, so frame 11 at time 2.4 keeps it waiting.
  if (m_Kind == Kind::Seconds) m_Waiter.dueTime = engine.GetClock().Time() + m_Seconds;
  engine.Routines().AddFrameWaiter(&m_Waiter);
}

void FrameAwaiter::await_resume() const {
  if (m_Waiter.cancelled) throw OperationCanceledException("The routine was stopped.");
}

}  // namespace engine
