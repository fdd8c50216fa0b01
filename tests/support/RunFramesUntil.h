// Waiting in a test for work that runs elsewhere (a worker, a server's thread, the HTTP client's
// transfers, a child process): frames run until the condition holds or a deadline in real time
// passes. A frame count is no bound for such a wait: on a manual clock ten thousand idle frames
// pass in about a millisecond, before a loaded machine has scheduled the other thread at all.
// The deadline is the test's own steady clock, since a manual engine clock moves only when the
// test moves it. Frame counts stay for what a test steps itself with nothing running elsewhere
// ("done within one frame").
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Engine.h"

namespace testing_support {

// Generous for the sanitizer builds on a loaded machine; a wait that passes does not take it.
inline constexpr std::chrono::seconds kWaitLimit{10};

// Runs frames until `done` holds (asked before each frame and after the last), `limit` has passed
// or the application asked to quit; true when `done` held.
inline bool RunFramesUntil(engine::Engine& engine, const std::function<bool()>& done,
                           std::chrono::steady_clock::duration limit = kWaitLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool held = false;
  engine.RunUntil([&] {
    held = done();
    return held || std::chrono::steady_clock::now() >= deadline;
  });
  return held;
}

// The same wait without frames (one would run what the wait must not see run yet): asks `done`
// every `step` until it holds or `limit` has passed; true when it held.
inline bool PollUntil(const std::function<bool()>& done,
                      std::chrono::steady_clock::duration limit = kWaitLimit,
                      std::chrono::milliseconds step = std::chrono::milliseconds(1)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(step);
  }
}

}  // namespace testing_support
