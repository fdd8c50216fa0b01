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
#include "engine/async/PipelinedFileWriter.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/async/WorkerPool.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/core/Md5.h"
#include "engine/render/Texture.h"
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
         // No frames: one would run the posted result.
         testing_support::PollUntil([this] { return Eng().Workers().Busy() == 0; });
         EXPECT_EQ(Eng().Workers().Busy(), 0) << "the worker did not finish";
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

TEST_F(ShutdownTest, AFileWrittenByAnObjectGoingAwayAtShutdownIsWhole) {
  // The workers are gone by the time the objects are destroyed: what an OnDestroy writes through a
  // pipelined writer is written on its own thread, and the file is whole once Finish returns.
  struct WritesOnDestroy : Behaviour {
    std::unique_ptr<PipelinedFileWriter> writer;
    std::string_view rest;
    std::optional<Task<PipelinedFileWriter::Outcome>>* finished = nullptr;
    void Write(std::string_view bytes) {
      writer->Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    void OnDestroy() override {
      Write(rest);
      *finished = writer->Finish();
    }
  };
  // Enough for several blocks and more than the workers may run behind.
  std::string data(PipelinedFileWriter::kMaxQueued + 3 * PipelinedFileWriter::kBlockSize + 99, 'x');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + i / 7);
  struct Case {
    const char* name;
    size_t beforeShutdown;  // bytes written while the engine runs
  };
  const Case cases[] = {
      {"begun in OnDestroy", 0},
      {"begun while running, its first blocks handed to the workers",
       PipelinedFileWriter::kMaxQueued},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Engine.reset();
    m_Engine = std::make_unique<Engine>(EngineOptions{.clockMode = ClockMode::Manual});
    std::string path = DataPath() + "/late.bin";
    std::optional<Task<PipelinedFileWriter::Outcome>> finished;
    auto* writes = GameObject::Create("writes")->AddComponent<WritesOnDestroy>();
    writes->finished = &finished;
    writes->writer = std::make_unique<PipelinedFileWriter>(
        std::make_shared<FileStream>(FileStream::CreateForWriting(path)), true);
    writes->Write(std::string_view(data).substr(0, c.beforeShutdown));
    writes->rest = std::string_view(data).substr(c.beforeShutdown);
    Frame();
    m_Engine.reset();
    EXPECT_EQ(File::ReadAllText(path), data);
    ASSERT_TRUE(finished && finished->IsCompleted());
    PipelinedFileWriter::Outcome outcome = finished->Result();
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.length, static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(outcome.md5, Md5::ComputeHex(std::string_view(data)));
  }
  EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(ShutdownTest, APixelLoopRunByAnObjectGoingAwayAtShutdownRunsOnItsThread) {
  // Large planes are filled in pieces on the workers while the engine runs; once they are gone
  // the calling thread fills all of it.
  struct ClearsOnDestroy : Behaviour {
    RenderTexture* target = nullptr;
    void OnDestroy() override { target->FillColor({0, 1, 0, 1}); }
  };
  RenderTexture target(RenderTextureDescriptor(512, 512), "target");
  GameObject::Create("clears")->AddComponent<ClearsOnDestroy>()->target = &target;
  Frame();
  m_Engine.reset();
  for (int y : {0, 255, 511})
    for (int x : {0, 300, 511})
      EXPECT_EQ(target.GetColor(x, y), glm::vec4(0, 1, 0, 1)) << x << "," << y;
  EXPECT_TRUE(m_Log->Entries().empty());
}
