// Promise and awaiter machinery of Task<T>. Not for use outside engine/async.
//
// A task's coroutine frame is shared by two owners: the Task object and the running coroutine. The
// frame is destroyed when both are done (the Task object gone and the body finished), so a task
// runs to its end even when nobody holds it any more, as tasks do on the managed platform. When the
// last owner leaves and the task ended in an exception nobody observed, the exception goes to the
// log.
//
// State word: 0 running with no awaiter, 1 completed, otherwise the address of the one awaiter
// waiting for it. The final awaiter publishes completion with one exchange and runs the awaiter
// inline (ResumeContinuation), or posts it to the main thread when the awaiter waits there and the
// task completed on another thread.
//
// A suspended task that can never be resumed (the engine stopped, or the completion source it
// waits on was let go) is abandoned instead: it completes as cancelled without running on, its
// body gives up its share of the frame, and the task waiting on it is abandoned in turn, so the
// frames of the whole chain are freed once no Task object holds them.
#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine {

template <class T>
class Task;

namespace internal {

inline constexpr std::uintptr_t kTaskRunning = 0;
inline constexpr std::uintptr_t kTaskCompleted = 1;

class TaskPromiseBase;

// A task coroutine suspended at an await, as the places that hold it until it goes on keep it
// (an awaited task, a completion source, the dispatcher, timers, frame routines). Every awaitable
// of the engine is awaited inside a Task coroutine.
class SuspendedTask {
 public:
  SuspendedTask() = default;
  template <class P>
  explicit SuspendedTask(std::coroutine_handle<P> handle) noexcept
      : m_Handle(handle), m_Promise(&handle.promise()) {
    static_assert(std::is_base_of_v<TaskPromiseBase, P>,
                  "engine awaitables are awaited inside engine::Task coroutines");
  }
  explicit operator bool() const noexcept { return static_cast<bool>(m_Handle); }

  // Goes on, unless the engine is stopping: then it is abandoned (on the main thread; from any
  // other thread it is handed to the dispatcher, which abandons what it holds at shutdown).
  void Resume() const;
  // Completes it as cancelled without running on, then its awaiter, and so on up the chain. Both
  // calls may free the frame this object lives in; neither touches it afterwards.
  void Abandon() const noexcept;

 private:
  std::coroutine_handle<> m_Handle;
  TaskPromiseBase* m_Promise = nullptr;
};

struct TaskContinuation {
  SuspendedTask task;
  bool resumeOnMain = false;
};

bool OnMainThread();
// Runs a continuation inline, nested in the completing call. Past a fixed nesting depth the
// continuation is queued and run as soon as the outermost nested completion on this thread returns,
// so a long chain of synchronous completions runs in bounded stack in every build (symmetric
// transfer alone is not a tail call in unoptimised or sanitizer builds).
void ResumeContinuation(SuspendedTask next) noexcept;
// Hands a continuation to the main thread's dispatcher; without a running engine (it stopped
// since the continuation began to wait) the continuation is abandoned.
void PostToMain(SuspendedTask task);
void ReportUnobservedException(std::exception_ptr e) noexcept;
[[noreturn]] void ThrowEmptyTask();
[[noreturn]] void FailDoubleAwait();

class TaskPromiseBase {
 public:
  std::suspend_never initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
      TaskPromiseBase& p = self.promise();
      std::uintptr_t prev = p.m_State.exchange(kTaskCompleted, std::memory_order_acq_rel);
      SuspendedTask next;
      if (prev != kTaskRunning && prev != kTaskCompleted) {
        auto* waiter = reinterpret_cast<TaskContinuation*>(prev);
        if (waiter->resumeOnMain && !OnMainThread())
          PostToMain(waiter->task);
        else
          next = waiter->task;
      }
      p.Release(self);  // may destroy the frame: nothing of it is touched afterwards
      if (next) ResumeContinuation(next);
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }

  void unhandled_exception() noexcept { m_Exception = std::current_exception(); }

  bool IsCompleted() const noexcept {
    return m_State.load(std::memory_order_acquire) == kTaskCompleted;
  }
  bool IsFaulted() const noexcept { return IsCompleted() && m_Exception != nullptr; }
  bool IsAwaited() const noexcept {
    std::uintptr_t s = m_State.load(std::memory_order_acquire);
    return s != kTaskRunning && s != kTaskCompleted;
  }

  // False when the task has already completed (the awaiter goes on at once).
  bool SetContinuation(TaskContinuation* waiter) noexcept {
    std::uintptr_t expected = kTaskRunning;
    if (m_State.compare_exchange_strong(expected, reinterpret_cast<std::uintptr_t>(waiter),
                                        std::memory_order_acq_rel))
      return true;
    if (expected == kTaskCompleted) return false;
    FailDoubleAwait();
  }

  void RethrowIfFaulted() {
    m_Observed = true;
    if (m_Exception) std::rethrow_exception(m_Exception);
  }
  std::exception_ptr Exception() const noexcept { return m_Exception; }
  void MarkObserved() noexcept { m_Observed = true; }

  // The suspended body never goes on: the task completes as cancelled and the body drops its
  // share of the frame. Returns the task that was waiting on this one (empty when none).
  SuspendedTask Abandon(std::coroutine_handle<> self) noexcept;

  // Drops one owner; the last one destroys the frame.
  void Release(std::coroutine_handle<> frame) noexcept {
    if (m_Owners.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      if (m_Exception && !m_Observed) ReportUnobservedException(m_Exception);
      frame.destroy();
    }
  }

 private:
  std::atomic<std::uintptr_t> m_State{kTaskRunning};
  std::atomic<int> m_Owners{2};
  std::exception_ptr m_Exception;
  bool m_Observed = false;
};

template <class T>
class TaskPromise : public TaskPromiseBase {
 public:
  Task<T> get_return_object() noexcept;

  template <class U>
  void return_value(U&& value) {
    m_Value.emplace(std::forward<U>(value));
  }

  T& Value() & {
    RethrowIfFaulted();
    return *m_Value;
  }
  T&& Value() && {
    RethrowIfFaulted();
    return std::move(*m_Value);
  }

 private:
  std::optional<T> m_Value;
};

template <>
class TaskPromise<void> : public TaskPromiseBase {
 public:
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
  void Value() { RethrowIfFaulted(); }
};

template <class T, bool Move>
struct TaskAwaiter {
  std::coroutine_handle<TaskPromise<T>> task;
  bool resumeOnMainWhenAwaitedThere = true;
  TaskContinuation continuation;

  bool await_ready() {
    if (!task) ThrowEmptyTask();
    return task.promise().IsCompleted();
  }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> awaiting) noexcept {
    continuation.task = SuspendedTask(awaiting);
    continuation.resumeOnMain = resumeOnMainWhenAwaitedThere && OnMainThread();
    return task.promise().SetContinuation(&continuation);
  }
  decltype(auto) await_resume() {
    if constexpr (std::is_void_v<T>) {
      task.promise().Value();
    } else if constexpr (Move) {
      return std::move(task.promise()).Value();
    } else {
      return static_cast<T&>(task.promise().Value());
    }
  }
};

}  // namespace internal
}  // namespace engine
