// The engine clock. Game time is sampled at the start of each frame and stays fixed within it; real
// time since start and the wall clock are live. In manual mode (tests) nothing moves except through
// Advance, which moves game time (from the next frame start), real time and wall ticks together, so
// a 30 s time-out is tested without waiting.
//
// Real time and wall ticks may be read from any thread; Advance and frame starts are main-thread
// calls.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace engine {

enum class ClockMode { RealTime, Manual };

class Clock {
 public:
  // 100 ns ticks from 0001-01-01 to 1970-01-01, as the managed platform counts them.
  static constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;

  explicit Clock(ClockMode mode);

  ClockMode Mode() const { return m_Mode; }

  // Game time in seconds, fixed for the frame.
  double Time() const { return m_FrameTime; }
  double DeltaTime() const { return m_DeltaTime; }
  // Frames started so far; 0 before the first frame.
  int FrameCount() const { return m_FrameCount; }

  double RealtimeSinceStartup() const;
  std::chrono::nanoseconds RealtimeNanos() const;
  // Wall clock in 100 ns ticks since 0001-01-01 (UTC).
  std::int64_t WallTicks() const;

  // Manual mode only.
  void Advance(double seconds);
  // Manual mode: sets the wall clock's current reading.
  void SetWallTicks(std::int64_t ticks);

  // Frame loop: fixes game time for the frame that starts.
  void BeginFrame();

 private:
  ClockMode m_Mode;
  std::chrono::steady_clock::time_point m_Start;
  std::atomic<std::int64_t> m_ManualNanos{0};
  std::atomic<std::int64_t> m_ManualWallBase{0};
  double m_FrameTime = 0.0;
  double m_DeltaTime = 0.0;
  int m_FrameCount = 0;
};

}  // namespace engine
