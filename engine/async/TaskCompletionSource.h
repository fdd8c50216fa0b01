// A one-shot completion source: the producer side of a Task. One completion only: a second
// SetResult or SetException throws InvalidOperationException; the Try forms return false instead.
// Any thread may complete it; awaiters continue as Task's rules say (inline on the completing
// thread, or posted to the main thread when they wait there and the completion happens elsewhere).
//
// Copies share one source. GetTask() may be called several times; every task it gave completes.
#pragma once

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

template <class T>
struct CompletionState {
  std::mutex mutex;
  bool done = false;
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  std::exception_ptr exception;
  std::vector<std::coroutine_handle<>> waiters;

  struct Awaiter {
    CompletionState* state;
    bool await_ready() {
      std::lock_guard lock(state->mutex);
      return state->done;
    }
    bool await_suspend(std::coroutine_handle<> h) {
      std::lock_guard lock(state->mutex);
      if (state->done) return false;
      state->waiters.push_back(h);
      return true;
    }
    void await_resume() noexcept {}
  };

  template <class Set>
  bool Complete(Set&& set) {
    std::vector<std::coroutine_handle<>> toResume;
    {
      std::lock_guard lock(mutex);
      if (done) return false;
      set();
      done = true;
      toResume.swap(waiters);
    }
    for (auto h : toResume) h.resume();
    return true;
  }
};

}  // namespace internal

template <class T = void>
class TaskCompletionSource {
 public:
  TaskCompletionSource() : m_State(std::make_shared<internal::CompletionState<T>>()) {}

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
