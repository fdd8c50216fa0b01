// What becomes of waiting tasks when their completion can no longer come: the engine stops with
// work pending, a completion falls due after it stopped, a completion source goes away unused. No
// code after the await runs (not even a catch block), and every frame is freed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "engine/async/Delay.h"
#include "engine/async/FrameRoutines.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/async/WorkerPool.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using Trace = std::vector<std::string>;

namespace {

struct Live {
  static inline int count = 0;
  Live() { ++count; }
  ~Live() { --count; }
};

class ShutdownTest : public testing_support::EngineTest {
 protected:
  ~ShutdownTest() override { Live::count = 0; }
};

// Waits on `pending` and says how it went on, if it ever does.
Task<void> Waiter(std::function<Task<void>()> pending, Trace* trace) {
  Live live;
  try {
    co_await pending();
    trace->push_back("after");
  } catch (...) {
    trace->push_back("caught");
  }
}

// A task awaiting `inner`, so a chain of frames waits on one completion.
Task<void> Outer(Task<void> inner, Trace* trace) {
  Live live;
  co_await std::move(inner);
  trace->push_back("outer after");
}

}  // namespace

TEST_F(ShutdownTest, PendingWorkOfEveryKindIsFreedWithoutRunningOn) {
  struct Case {
    const char* name;
    std::function<Task<void>()> pending;
    // Brings the work to the state named (the engine still runs).
    std::function<void()> before;
  };
  std::atomic<bool> moved{false};
  // Held until the waiter is suspended on the result, so the work cannot end before the await.
  std::atomic<bool> release{false};
  const Case cases[] = {
      {"a delay", [] { return Delay(30.0); }, nullptr},
      {"a frame routine", [] { return []() -> Task<void> { co_await WaitSeconds(5.0); }(); },
       nullptr},
      {"work still running on a worker (it finishes)",
       [&moved] {
         auto move = [&moved] {
           std::this_thread::sleep_for(std::chrono::milliseconds(30));
           moved = true;
         };
         return RunOnWorker(move);
       },
       nullptr},
      {"a worker's result posted to the main thread",
       [&release] {
         auto work = [&release] {
           while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
         };
         return RunOnWorker(work);
       },
       [this, &release] {
         release = true;
         while (Eng().Workers().Busy() > 0)
           std::this_thread::sleep_for(std::chrono::milliseconds(1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Engine.reset();
    m_Engine = std::make_unique<Engine>(EngineOptions{.clockMode = ClockMode::Manual});
    Trace trace;
    Waiter(c.pending, &trace).Forget();
    if (c.before) c.before();
    ASSERT_EQ(Live::count, 1);
    m_Engine.reset();
    EXPECT_TRUE(trace.empty()) << trace.front();
    EXPECT_EQ(Live::count, 0);
  }
  EXPECT_TRUE(moved) << "queued work finishes at shutdown";
  EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(ShutdownTest, ACompletionDueAfterTheEngineStoppedFreesItsWaitersWithoutRunning) {
  // The owner of the source outlives the engine (a process-wide manager) and completes it, or
  // fails it, or just lets it go, once the engine is gone.
  struct End {
    const char* name;
    std::function<void(std::optional<TaskCompletionSource<>>&)> end;
  };
  const End ends[] = {
      {"completed", [](auto& source) { source->SetResult(); }},
      {"failed",
       [](auto& source) {
         source->SetException(std::make_exception_ptr(OperationCanceledException("reset")));
       }},
      {"let go", [](auto& source) { source.reset(); }},
  };
  for (const End& e : ends) {
    SCOPED_TRACE(e.name);
    m_Engine.reset();
    m_Engine = std::make_unique<Engine>(EngineOptions{.clockMode = ClockMode::Manual});
    std::optional<TaskCompletionSource<>> source(std::in_place);
    Trace trace;
    Outer(Waiter([&source] { return source->GetTask(); }, &trace), &trace).Forget();
    ASSERT_EQ(Live::count, 2);
    m_Engine.reset();
    EXPECT_EQ(Live::count, 0) << "freed with the engine";
    e.end(source);
    EXPECT_TRUE(trace.empty()) << trace.front();
    EXPECT_EQ(Live::count, 0);
  }
  EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(ShutdownTest, ACompletionSourceDroppedUnusedFreesItsWaitersAndTheirTasksReadCancelled) {
  Trace trace;
  Task<void> waiting;
  {
    TaskCompletionSource<> source;
    TaskCompletionSource<> copy = source;
    waiting = Outer(source.GetTask(), &trace);
    Outer(Outer(copy.GetTask(), &trace), &trace).Forget();
    ASSERT_EQ(Live::count, 3);
    // A copy left is enough to complete it later.
    source = TaskCompletionSource<>();
    EXPECT_EQ(Live::count, 3);
  }
  EXPECT_TRUE(trace.empty()) << trace.front();
  // The task still held keeps its frame until it is let go; it reads as cancelled.
  EXPECT_EQ(Live::count, 1);
  ASSERT_TRUE(waiting.IsFaulted());
  EXPECT_THROW(std::rethrow_exception(waiting.Exception()), OperationCanceledException);
  waiting = Task<void>();
  EXPECT_EQ(Live::count, 0);
  EXPECT_TRUE(m_Log->Entries().empty());
}
