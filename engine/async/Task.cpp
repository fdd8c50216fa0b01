/*
 * Carries suspended tasks to their end, by resuming them or, once the dispatcher has stopped, by
 * abandoning them. A completing task's awaiter arrives through ResumeContinuation inline or
 * through PostToMain; Abandon instead walks up the chain of awaiters, cancelling each task on the
 * way. The nesting depth and overflow queue are per thread, so they need no lock.
 */
#include "engine/async/Task.h"

#include <deque>

#include "engine/async/Dispatcher.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"

namespace engine::internal {

bool OnMainThread() { return Dispatcher::IsMainThread(); }

namespace {
constexpr int kMaxInlineDepth = 48;
thread_local int t_InlineDepth = 0;
thread_local std::deque<SuspendedTask> t_Overflow;
}  // namespace

void SuspendedTask::Resume() const {
  Dispatcher* dispatcher = Dispatcher::Current();
  if (dispatcher && dispatcher->Stopped()) {
    // Frames are freed on the main thread, where the objects their locals refer to live.
    if (OnMainThread())
      Abandon();
    else
      dispatcher->Post(*this);
    return;
  }
  m_Handle.resume();
}

void SuspendedTask::Abandon() const noexcept {
  // Iterative: a chain of awaiters can be long.
  for (SuspendedTask task = *this; task;) task = task.m_Promise->Abandon(task.m_Handle);
}

SuspendedTask TaskPromiseBase::Abandon(std::coroutine_handle<> self) noexcept {
  // Stored before the exchange publishes completion, so a thread that reads the task as completed
  // also sees the exception.
  m_Exception = std::make_exception_ptr(
      OperationCanceledException("The task was abandoned: its completion can no longer come."));
  std::uintptr_t prev = m_State.exchange(kTaskCompleted, std::memory_order_acq_rel);
  SuspendedTask awaiter;
  if (prev != kTaskRunning && prev != kTaskCompleted)
    awaiter = reinterpret_cast<TaskContinuation*>(prev)->task;
  Release(self);  // may destroy the frame: nothing of it is touched afterwards
  return awaiter;
}

void ResumeContinuation(SuspendedTask next) noexcept {
  if (t_InlineDepth >= kMaxInlineDepth) {
    t_Overflow.push_back(next);
    return;
  }
  ++t_InlineDepth;
  next.Resume();
  // Only the outermost call drains, with the depth still at 1, so a queued task can nest 47
  // further levels before continuations are queued again. Draining in a nested call would run them
  // on the stack that the limit keeps short.
  if (t_InlineDepth == 1) {
    while (!t_Overflow.empty()) {
      SuspendedTask queued = t_Overflow.front();
      t_Overflow.pop_front();
      queued.Resume();
    }
  }
  --t_InlineDepth;
}

void PostToMain(SuspendedTask task) {
  if (Dispatcher* dispatcher = Dispatcher::Current())
    dispatcher->Post(task);
  else
    task.Abandon();
}

void ReportUnobservedException(std::exception_ptr e) noexcept {
  if (IsCancellation(e)) return;
  try {
    Log::Error(FullText(e));
  } catch (...) {
  }
}

void ThrowEmptyTask() { throw InvalidOperationException("awaiting an empty task"); }

void FailDoubleAwait() {
  ENGINE_ASSERT(false, "a task is awaited by one awaiter at a time");
  std::abort();
}

}  // namespace engine::internal
