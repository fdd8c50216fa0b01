#include <gtest/gtest.h>

#include "engine/async/FrameRoutines.h"
#include "engine/async/Task.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {
class RoutineTest : public testing_support::EngineTest {};
}  // namespace

TEST_F(RoutineTest, WaitSecondsRunsOnGameTimeOfLaterFrames) {
  std::vector<int> resumedAt;
  auto routine = [&]() -> Task<void> {
    co_await WaitSeconds(1.0);
    resumedAt.push_back(GetClock().FrameCount());
    co_await WaitSeconds(0.0);  // still waits for the next frame
    resumedAt.push_back(GetClock().FrameCount());
  };
  Frame();  // frame 1 at t = 0
  Task<void> t = routine();
  Step(0.5);  // frame 2: t = 0.5
  Step(0.4);  // frame 3: t = 0.9
  EXPECT_TRUE(resumedAt.empty());
  // Real time moved past the target inside a frame, but game time is fixed per frame.
  GetClock().Advance(0.2);
  EXPECT_TRUE(resumedAt.empty());
  Frame();  // frame 4: t = 1.1
  EXPECT_EQ(resumedAt, (std::vector<int>{4}));
  Frame();
  EXPECT_EQ(resumedAt, (std::vector<int>{4, 5}));
  EXPECT_TRUE(t.IsCompleted());
}

TEST_F(RoutineTest, ClockFixesGameTimeForTheFrameAndMovesWallTicksWithAdvance) {
  Frame();
  double t0 = GetClock().Time();
  std::int64_t ticks = GetClock().WallTicks();
  GetClock().Advance(2.5);
  EXPECT_EQ(GetClock().Time(), t0);
  EXPECT_DOUBLE_EQ(GetClock().RealtimeSinceStartup(), 2.5);
  EXPECT_EQ(GetClock().WallTicks() - ticks, 25'000'000);
  Frame();
  EXPECT_DOUBLE_EQ(GetClock().Time(), 2.5);
  EXPECT_DOUBLE_EQ(GetClock().DeltaTime(), 2.5);
}

TEST_F(RoutineTest, DestroyedOwnerStopsItsRoutineQuietly) {
  struct Owner : Behaviour {};
  Owner* owner = GameObject::Create("owner")->AddComponent<Owner>();
  bool reachedAfterWait = false;
  bool sawCancel = false;
  auto routine = [&]() -> Task<void> {
    try {
      co_await NextFrame(*owner);
      co_await WaitSeconds(5.0, *owner);
      reachedAfterWait = true;
    } catch (const OperationCanceledException&) {
      sawCancel = true;
      throw;
    }
  };
  routine().Forget();
  Frame();
  Object::Destroy(owner);
  Frame();
  Step(10.0);
  EXPECT_FALSE(reachedAfterWait);
  EXPECT_TRUE(sawCancel);
  EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
}

TEST_F(RoutineTest, QuitEndsRunUntilWithItsExitCode) {
  int frames = 0;
  struct Quitter : Behaviour {
    int* frames = nullptr;
    void Update() override {
      if (++*frames == 3) Application::Quit(3);
    }
  };
  GameObject::Create("q")->AddComponent<Quitter>()->frames = &frames;
  EXPECT_EQ(Eng().RunUntil([] { return false; }, 100), RunResult::Quit);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(Eng().ExitCode(), 3);
}

TEST_F(RoutineTest, PostedWorkRunsInTheNextFrame) {
  int ran = 0;
  Eng().GetDispatcher().Post([&] { ++ran; });
  EXPECT_EQ(ran, 0);
  Frame();
  EXPECT_EQ(ran, 1);
}
