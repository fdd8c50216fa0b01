#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "engine/async/Delay.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/async/WhenAll.h"
#include "engine/async/WorkerPool.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

class TaskTest : public testing_support::EngineTest {};

struct FrameCounter {
  static inline int live = 0;
  FrameCounter() { ++live; }
  ~FrameCounter() { --live; }
};

Task<int> Immediate(int v) { co_return v; }

Task<int> AddOne(Task<int> inner, std::vector<std::string>* trace) {
  trace->push_back("before");
  int v = co_await std::move(inner);
  trace->push_back("after");
  co_return v + 1;
}

Task<int> AwaitSource(TaskCompletionSource<int> source, std::vector<std::string>* trace) {
  FrameCounter counter;
  trace->push_back("waiting");
  int v = co_await source.GetTask();
  trace->push_back("resumed " + std::to_string(v));
  co_return v;
}

}  // namespace

TEST_F(TaskTest, SynchronousCompletionRunsContinuationInline) {
  std::vector<std::string> trace;
  Task<int> t = AddOne(Immediate(41), &trace);
  // Nothing paused: the whole chain ran inside the call.
  ASSERT_TRUE(t.IsCompleted());
  EXPECT_EQ(t.Result(), 42);
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "after"}));
}

TEST_F(TaskTest, StartsEagerlyAndResumesInlineWhenCompletedOnMainThread) {
  std::vector<std::string> trace;
  TaskCompletionSource<int> source;
  Task<int> t = AwaitSource(source, &trace);
  EXPECT_EQ(trace, (std::vector<std::string>{"waiting"}));
  EXPECT_FALSE(t.IsCompleted());
  source.SetResult(7);
  // Completed on the main thread: the continuation ran inside SetResult, no frame needed.
  EXPECT_EQ(trace, (std::vector<std::string>{"waiting", "resumed 7"}));
  EXPECT_EQ(t.Result(), 7);
}

TEST_F(TaskTest, WorkerResultResumesOnMainThread) {
  std::thread::id mainId = std::this_thread::get_id();
  std::thread::id workerId, resumedOn;
  auto body = [&]() -> Task<int> {
    int v = co_await RunOnWorker([&] {
      workerId = std::this_thread::get_id();
      return 5;
    });
    resumedOn = std::this_thread::get_id();
    co_return v * 2;
  };
  Task<int> t = body();
  ASSERT_TRUE(WaitUntil([&] { return t.IsCompleted(); }));
  EXPECT_EQ(t.Result(), 10);
  EXPECT_NE(workerId, mainId);
  EXPECT_EQ(resumedOn, mainId);
}

TEST_F(TaskTest, ResumeOnCompletingThreadAndWorkerAwaitsContinueInline) {
  std::thread::id mainId = std::this_thread::get_id();
  std::thread::id first, second;
  TaskCompletionSource<int> other;
  Task<int> pending = other.GetTask();
  bool done = false;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  // The worker finishes only once the body waits for it, so the body resumes on the worker.
  Task<int> work = RunOnWorker([opened] {
    opened.wait();
    return 1;
  });
  auto body = [&]() -> Task<void> {
    co_await work.ResumeOnCompletingThread();
    first = std::this_thread::get_id();
    co_await pending;  // awaited on a worker
    second = std::this_thread::get_id();
    done = true;
  };
  Task<void> t = body();
  ASSERT_TRUE(work.IsAwaited());
  gate.set_value();
  testing_support::PollUntil([&] { return pending.IsAwaited(); });
  ASSERT_TRUE(pending.IsAwaited());
  EXPECT_NE(first, mainId);
  // Completed here on the main thread: the worker's awaiter continues inline, in this call.
  other.SetResult(2);
  EXPECT_TRUE(done);
  EXPECT_EQ(second, mainId);
  EXPECT_TRUE(t.IsCompleted());
}

TEST_F(TaskTest, ExceptionsReachTheAwaiter) {
  auto thrower = []() -> Task<int> {
    throw InvalidOperationException("bad state");
    co_return 0;
  };
  auto outer = [&]() -> Task<std::string> {
    try {
      co_await thrower();
    } catch (const InvalidOperationException& e) {
      co_return std::string(e.what());
    }
    co_return std::string("no exception");
  };
  Task<std::string> t = outer();
  EXPECT_EQ(t.Result(), "bad state");
  EXPECT_EQ(m_Log->Messages(LogLevel::Error).size(), 0u);
}

TEST_F(TaskTest, ForgottenTaskReportsItsExceptionToTheLog) {
  TaskCompletionSource<int> source;
  auto failing = [&]() -> Task<void> {
    co_await source.GetTask();
    throw IOException("disk gone");
  };
  failing().Forget();
  EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
  source.SetResult(1);
  EXPECT_EQ(m_Log->Messages(LogLevel::Error), (std::vector<std::string>{"IOException: disk gone"}));

  // A standard exception gives its C++ type name; a cancellation is not reported.
  []() -> Task<void> {
    throw std::runtime_error("plain");
    co_return;
  }()
              .Forget();
  []() -> Task<void> {
    throw TaskCanceledException("stopped");
    co_return;
  }()
              .Forget();
  EXPECT_EQ(m_Log->Messages(LogLevel::Error),
            (std::vector<std::string>{"IOException: disk gone", "std::runtime_error: plain"}));
}

TEST_F(TaskTest, DroppedPendingTaskRunsToItsEndAndFreesItsFrame) {
  std::vector<std::string> trace;
  TaskCompletionSource<int> source;
  AwaitSource(source, &trace).Forget();
  EXPECT_EQ(FrameCounter::live, 1);
  source.SetResult(3);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), "resumed 3");
  EXPECT_EQ(FrameCounter::live, 0);
}

TEST_F(TaskTest, CompletionSourceCompletesOnce) {
  TaskCompletionSource<int> source;
  Task<int> a = source.GetTask();
  Task<int> b = source.GetTask();
  source.SetResult(1);
  EXPECT_THROW(source.SetResult(2), InvalidOperationException);
  EXPECT_THROW(source.SetException(std::make_exception_ptr(IOException("x"))),
               InvalidOperationException);
  EXPECT_FALSE(source.TrySetResult(3));
  EXPECT_EQ(a.Result(), 1);
  EXPECT_EQ(b.Result(), 1);

  TaskCompletionSource<> voidSource;
  Task<void> v = voidSource.GetTask();
  EXPECT_TRUE(voidSource.TrySetException(std::make_exception_ptr(IOException("io"))));
  EXPECT_FALSE(voidSource.TrySetResult());
  EXPECT_THROW(v.Result(), IOException);
}

TEST_F(TaskTest, WhenAllKeepsTaskOrderAndRethrowsFirstFailureAfterAll) {
  TaskCompletionSource<int> s0, s1, s2;
  std::vector<Task<int>> tasks;
  tasks.push_back(s0.GetTask());
  tasks.push_back(s1.GetTask());
  tasks.push_back(s2.GetTask());
  Task<std::vector<int>> all = WhenAll(std::move(tasks));
  s2.SetResult(30);
  s0.SetResult(10);
  EXPECT_FALSE(all.IsCompleted());
  s1.SetResult(20);
  EXPECT_EQ(all.Result(), (std::vector<int>{10, 20, 30}));

  TaskCompletionSource<int> f0, f1, f2;
  std::vector<Task<int>> failing;
  failing.push_back(f0.GetTask());
  failing.push_back(f1.GetTask());
  failing.push_back(f2.GetTask());
  Task<std::vector<int>> some = WhenAll(std::move(failing));
  f2.SetException(std::make_exception_ptr(IOException("third")));
  f1.SetException(std::make_exception_ptr(FormatException("second")));
  EXPECT_FALSE(some.IsCompleted());  // waits for every task
  f0.SetResult(1);
  try {
    (void)some.Result();
    FAIL() << "expected the first failure in task order";
  } catch (const FormatException& e) {
    EXPECT_STREQ(e.what(), "second");
  }
}

TEST_F(TaskTest, DelayOfThirtySecondsRunsOnTheSteppedClock) {
  auto start = std::chrono::steady_clock::now();
  bool done = false;
  auto body = [&]() -> Task<void> {
    co_await Delay(30.0);
    done = true;
  };
  Task<void> t = body();
  Step(29.9);
  EXPECT_FALSE(done);
  GetClock().Advance(0.1);
  EXPECT_FALSE(done);  // due, but completes only in the next frame
  Frame();
  EXPECT_TRUE(done);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(TaskTest, LongChainsOfCompletionsDoNotGrowTheStack) {
  constexpr int kDepth = 200000;
  TaskCompletionSource<int> source;
  std::vector<Task<int>> chain;
  chain.reserve(kDepth);
  chain.push_back(source.GetTask());
  auto next = [](Task<int>& previous) -> Task<int> { co_return co_await previous + 1; };
  for (int i = 1; i < kDepth; ++i) chain.push_back(next(chain.back()));
  source.SetResult(0);
  EXPECT_EQ(chain.back().Result(), kDepth - 1);
}

TEST_F(TaskTest, AwaitingAnEmptyTaskIsAnError) {
  auto body = []() -> Task<bool> {
    Task<int> empty;
    try {
      co_await empty;
    } catch (const InvalidOperationException&) {
      co_return true;
    }
    co_return false;
  };
  EXPECT_TRUE(body().Result());
}

TEST_F(TaskTest, ShutdownCancelsPendingDelaysAndFreesTheirFrames) {
  auto body = []() -> Task<void> {
    FrameCounter counter;
    co_await Delay(100.0);
  };
  body().Forget();
  EXPECT_EQ(FrameCounter::live, 1);
  m_Engine.reset();
  EXPECT_EQ(FrameCounter::live, 0);
  EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
}

namespace {

// Work on a worker whose continuation would start more work: the engine shuts down while the first
// step runs, so the continuation never runs (no worker is left for the second step).
Task<int> TwoWorkerSteps(std::atomic<bool>& firstRan) {
  auto first = [&firstRan] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    firstRan = true;
  };
  co_await RunOnWorker(first);
  auto second = [] { return 2; };
  int value = co_await RunOnWorker(second);
  co_return value;
}

}  // namespace

TEST_F(TaskTest, WorkStartedWhileTheEngineShutsDownEndsCancelled) {
  std::atomic<bool> firstRan{false};
  Task<int> steps = TwoWorkerSteps(firstRan);
  m_Engine.reset();
  EXPECT_TRUE(firstRan);
  ASSERT_TRUE(steps.IsFaulted());
  EXPECT_THROW(std::rethrow_exception(steps.Exception()), OperationCanceledException);
}
