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
thread_local std::deque<std::coroutine_handle<>> t_Overflow;
}  // namespace

void ResumeContinuation(std::coroutine_handle<> next) noexcept {
  if (t_InlineDepth >= kMaxInlineDepth) {
    t_Overflow.push_back(next);
    return;
  }
  ++t_InlineDepth;
  next.resume();
  if (t_InlineDepth == 1) {
    while (!t_Overflow.empty()) {
      std::coroutine_handle<> queued = t_Overflow.front();
      t_Overflow.pop_front();
      queued.resume();
    }
  }
  --t_InlineDepth;
}

void PostToMain(std::coroutine_handle<> handle) {
  Dispatcher* dispatcher = Dispatcher::Current();
  ENGINE_ASSERT(dispatcher, "a main-thread continuation needs a running engine");
  dispatcher->Post(handle);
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
