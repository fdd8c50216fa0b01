#include "engine/core/Clock.h"

#include "engine/core/Assert.h"

namespace engine {

namespace {

std::int64_t SystemWallTicks() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return Clock::kUnixEpochTicks +
         std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

}  // namespace

Clock::Clock(ClockMode mode) : m_Mode(mode), m_Start(std::chrono::steady_clock::now()) {
  m_ManualWallBase = SystemWallTicks();
}

std::chrono::nanoseconds Clock::RealtimeNanos() const {
  if (m_Mode == ClockMode::Manual)
    return std::chrono::nanoseconds(m_ManualNanos.load(std::memory_order_acquire));
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              m_Start);
}

double Clock::RealtimeSinceStartup() const {
  return std::chrono::duration<double>(RealtimeNanos()).count();
}

std::int64_t Clock::WallTicks() const {
  if (m_Mode == ClockMode::Manual)
    return m_ManualWallBase.load(std::memory_order_acquire) +
           m_ManualNanos.load(std::memory_order_acquire) / 100;
  return SystemWallTicks();
}

void Clock::Advance(double seconds) {
  ENGINE_ASSERT(m_Mode == ClockMode::Manual, "Advance is for the manual clock");
  ENGINE_ASSERT(seconds >= 0, "time does not run backwards");
  m_ManualNanos.fetch_add(static_cast<std::int64_t>(seconds * 1e9 + 0.5),
                          std::memory_order_acq_rel);
}

void Clock::SetWallTicks(std::int64_t ticks) {
  ENGINE_ASSERT(m_Mode == ClockMode::Manual, "the wall clock is set only in manual mode");
  m_ManualWallBase.store(ticks - m_ManualNanos.load() / 100, std::memory_order_release);
}

void Clock::BeginFrame() {
  double now = RealtimeSinceStartup();
  m_DeltaTime = m_FrameCount == 0 ? 0.0 : now - m_FrameTime;
  m_FrameTime = now;
  ++m_FrameCount;
}

}  // namespace engine
