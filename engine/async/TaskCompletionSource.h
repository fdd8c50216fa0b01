// A one-shot completion source: the producer side of a Task. One completion only: a second
// SetResult or SetException throws InvalidOperationException; the Try forms return false instead.
// Any thread may complete it; awaiters continue as Task's rules say (inline on the completing
// thread, or posted to the main thread when they wait there and the completion happens elsewhere).
//
// Copies share one source. GetTask() may be called several times; every task it gave completes.
// When the last copy goes without completing it, nothing can complete it any more: the tasks
// waiting on it are abandoned (they never go on, their frames are freed, and a Task still holding
// one reads it as cancelled), on the thread that let the last copy go. At engine shutdown every
// task still waiting on a completion source is abandoned the same way (a source kept in the very
// frame that waits on it would otherwise keep that frame forever).
#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Exceptions.h"

namespace engine {

namespace internal {

// The side of a completion source that its tasks wait on: the waiters, whether it completed, and
// how many source copies share it. While it has waiters it is listed, so that the engine's
// shutdown can abandon every task still waiting on any completion source.
class CompletionWaiters {
 public:
  CompletionWaiters() = default;
  CompletionWaiters(const CompletionWaiters&) = delete;
  CompletionWaiters& operator=(const CompletionWaiters&) = delete;
  ~CompletionWaiters();

  // With `mutex` held (lock order: a state's mutex, then the list's).
  void AddWaiter(SuspendedTask waiter);
  std::vector<SuspendedTask> TakeWaiters();

  // The last source went without completing: the waiters never go on.
  void Orphan() noexcept;

  // The engine's shutdown, on the main thread once the workers have stopped: abandons every task
  // waiting on a completion source; returns how many there were.
  static size_t AbandonAll() noexcept;

  std::mutex mutex;
  bool done = false;
  std::atomic<int> sources{0};

 private:
  std::vector<SuspendedTask> m_Waiters;
};

template <class T>
struct CompletionState : CompletionWaiters {
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  std::exception_ptr exception;

  struct Awaiter {
    CompletionState* state;
    bool await_ready() {
      std::lock_guard lock(state->mutex);
      return state->done;
    }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
      std::lock_guard lock(state->mutex);
      if (state->done) return false;
      state->AddWaiter(SuspendedTask(h));
      return true;
    }
    void await_resume() noexcept {}
  };

  template <class Set>
  bool Complete(Set&& set) {
    std::vector<SuspendedTask> toResume;
    {
      std::lock_guard lock(mutex);
      if (done) return false;
      set();
      done = true;
      toResume = TakeWaiters();
    }
    for (const SuspendedTask& waiter : toResume) waiter.Resume();
    return true;
  }
};

}  // namespace internal

template <class T = void>
class TaskCompletionSource {
 public:
  TaskCompletionSource() : m_State(std::make_shared<internal::CompletionState<T>>()) {
    m_State->sources = 1;
  }
  TaskCompletionSource(const TaskCompletionSource& other) noexcept : m_State(other.m_State) {
    if (m_State) ++m_State->sources;
  }
  TaskCompletionSource(TaskCompletionSource&& other) noexcept = default;
  TaskCompletionSource& operator=(const TaskCompletionSource& other) noexcept {
    if (m_State != other.m_State) {
      Leave();
      m_State = other.m_State;
      if (m_State) ++m_State->sources;
    }
    return *this;
  }
  TaskCompletionSource& operator=(TaskCompletionSource&& other) noexcept {
    if (this != &other) {
      Leave();
      m_State = std::move(other.m_State);
    }
    return *this;
  }
  ~TaskCompletionSource() { Leave(); }

  Task<T> GetTask() const { return Wait(m_State); }

  template <class U = T>
  requires(!std::is_void_v<T>) void SetResult(U&& value) {
    if (!TrySetResult(std::forward<U>(value))) ThrowCompleted();
  }
  template <class U = T>
  requires(!std::is_void_v<T>) bool TrySetResult(U&& value) {
    return m_State->Complete([&] { m_State->value.emplace(std::forward<U>(value)); });
  }

  void SetResult() requires std::is_void_v<T> {
    if (!TrySetResult()) ThrowCompleted();
  }
  bool TrySetResult() requires std::is_void_v<T> {
    return m_State->Complete([&] { m_State->value = true; });
  }

  void SetException(std::exception_ptr e) {
    if (!TrySetException(std::move(e))) ThrowCompleted();
  }
  bool TrySetException(std::exception_ptr e) {
    return m_State->Complete([&] { m_State->exception = std::move(e); });
  }

  bool IsCompleted() const {
    std::lock_guard lock(m_State->mutex);
    return m_State->done;
  }

 private:
  void Leave() noexcept {
    if (!m_State) return;
    std::shared_ptr<internal::CompletionState<T>> state = std::move(m_State);
    if (--state->sources == 0) state->Orphan();
  }

  [[noreturn]] static void ThrowCompleted() {
    throw InvalidOperationException(
        "An attempt was made to transition a task to a final state when it had already completed.");
  }

  static Task<T> Wait(std::shared_ptr<internal::CompletionState<T>> state) {
    co_await typename internal::CompletionState<T>::Awaiter{state.get()};
    if (state->exception) std::rethrow_exception(state->exception);
    if constexpr (!std::is_void_v<T>) co_return *state->value;
  }

  std::shared_ptr<internal::CompletionState<T>> m_State;
};

}  // namespace engine
