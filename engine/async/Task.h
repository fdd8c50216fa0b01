// Task<T>: the engine's asynchronous task, a C++20 coroutine with the managed platform's semantics.
//  - It starts eagerly and runs synchronously up to its first pause on an incomplete task.
//  - Awaited on the main thread, the continuation runs inline when the task completes on the main
//    thread and is posted to the main thread's dispatcher when it completes elsewhere. Awaited on a
//    worker, the continuation runs inline on the completing thread. ResumeOnCompletingThread()
//    continues on whichever thread completes the task.
//  - Exceptions travel to the awaiter. A task nobody awaits reports its exception to the log, as
//    "<type>: <message>", when its last owner lets it go; cancellations are not reported.
//  - Move-only and [[nodiscard]]; Forget() detaches a task meant to run without an awaiter. One
//    awaiter at a time; a completed task can be awaited again. Awaiting an empty task throws
//    InvalidOperationException.
//  - A waiting task whose completion can no longer come (the engine shut down, or its completion
//    source was let go) is abandoned: it never goes on, it reads as cancelled, and its frame is
//    freed once no Task holds it.
#pragma once

#include <coroutine>
#include <utility>

#include "engine/async/internal/TaskPromise.h"
#include "engine/core/Assert.h"

namespace engine {

template <class T = void>
class [[nodiscard]] Task {
 public:
  using promise_type = internal::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() noexcept = default;
  explicit Task(Handle handle) noexcept : m_Handle(handle) {}
  Task(Task&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      m_Handle = std::exchange(other.m_Handle, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool IsValid() const noexcept { return static_cast<bool>(m_Handle); }
  bool IsCompleted() const noexcept { return m_Handle && m_Handle.promise().IsCompleted(); }
  bool IsFaulted() const noexcept { return m_Handle && m_Handle.promise().IsFaulted(); }
  bool IsCompletedSuccessfully() const noexcept { return IsCompleted() && !IsFaulted(); }
  // An awaiter is waiting for it (diagnostics and tests).
  bool IsAwaited() const noexcept { return m_Handle && m_Handle.promise().IsAwaited(); }
  // The exception of a faulted task (marks it observed); nullptr otherwise.
  std::exception_ptr Exception() const noexcept {
    if (!IsFaulted()) return nullptr;
    m_Handle.promise().MarkObserved();
    return m_Handle.promise().Exception();
  }

  // The result of a completed task; rethrows its exception. Never waits.
  decltype(auto) Result() {
    if (!m_Handle) internal::ThrowEmptyTask();
    ENGINE_ASSERT(IsCompleted(), "Result() of a task that has not completed");
    return m_Handle.promise().Value();
  }

  // Lets the task run on without an owner.
  void Forget() noexcept { Reset(); }

  auto operator co_await() & noexcept { return internal::TaskAwaiter<T, false>{m_Handle}; }
  auto operator co_await() && noexcept { return internal::TaskAwaiter<T, true>{m_Handle}; }

  // co_await task.ResumeOnCompletingThread(): continue on the thread that completes the task.
  auto ResumeOnCompletingThread() & noexcept {
    return internal::TaskAwaiter<T, false>{m_Handle, false};
  }
  auto ResumeOnCompletingThread() && noexcept {
    return internal::TaskAwaiter<T, true>{m_Handle, false};
  }

 private:
  void Reset() noexcept {
    if (!m_Handle) return;
    Handle handle = std::exchange(m_Handle, {});
    handle.promise().Release(handle);
  }

  Handle m_Handle;
};

namespace internal {

template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}

inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

}  // namespace internal

// A task that has already completed.
inline Task<void> CompletedTask() { co_return; }
template <class T>
Task<T> FromResult(T value) {
  co_return value;
}

}  // namespace engine
