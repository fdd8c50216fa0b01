// The one reset of process-wide state that the sessions and the tests use: every library the tools
// link registers its reset with engine::ProcessState (the bootstrap, the content library, the
// start-up screens, the render features and the tools' simulated device, beside the engine's own;
// sorting keeps no process-wide state), then all of them run. Registration happens here, in code
// every caller reaches, rather than in static initialisers of the libraries, which the linker may
// leave out.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Log.h"

namespace tools {

// Puts the process back to a fresh process's values. Main thread only.
void ResetProcessState();

// One session's hold on the process (a boot, an update; the demo runs two in one process): the
// state is reset when it begins and when it ends, and the log sinks it added go with it.
class ProcessScope {
 public:
  ProcessScope() { ResetProcessState(); }
  ~ProcessScope();
  ProcessScope(const ProcessScope&) = delete;
  ProcessScope& operator=(const ProcessScope&) = delete;

  void AddSink(std::shared_ptr<engine::LogSink> sink);

 private:
  std::vector<std::shared_ptr<engine::LogSink>> m_Sinks;
};

}  // namespace tools
