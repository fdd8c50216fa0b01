// A manual-clock engine for a test, with the log captured and a fresh temporary folder as the
// persistent data folder. The process state is reset before the engine starts and after it ends
// (every test of a binary may run in one process): the engine's own, and that of every library
// registered so far.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ProcessState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/RunFramesUntil.h"
#include "tools/process/TempDir.h"

namespace testing_support {

using TempDir = tools::TempDir;

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    engine::ProcessState::ResetAll();
    engine::EngineOptions options;
    options.clockMode = engine::ClockMode::Manual;
    options.app.persistentDataPath = m_Data.Path();
    m_Engine = std::make_unique<engine::Engine>(std::move(options));
  }
  ~EngineTest() override {
    m_Engine.reset();
    engine::ProcessState::ResetAll();
  }

  engine::Engine& Eng() { return *m_Engine; }
  engine::Clock& GetClock() { return m_Engine->GetClock(); }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) m_Engine->RunFrame();
  }
  // Steps the clock and runs a frame.
  void Step(double seconds) {
    GetClock().Advance(seconds);
    m_Engine->RunFrame();
  }
  // Frames until `done` holds or `limit` of real time has passed: the wait for work elsewhere (a
  // worker, a server, the HTTP client); false when the limit passed first.
  bool WaitUntil(const std::function<bool()>& done,
                 std::chrono::steady_clock::duration limit = kWaitLimit) {
    return RunFramesUntil(*m_Engine, done, limit);
  }
  const std::string& DataPath() const { return m_Data.Path(); }

  engine::ScopedLogCapture m_Log;
  TempDir m_Data;
  std::unique_ptr<engine::Engine> m_Engine;
};

}  // namespace testing_support
