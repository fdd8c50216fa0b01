#include "tools/ProcessReset.h"

#include "engine/ProcessState.h"
#include "render_features/RenderFeaturesState.h"
#include "startup_ui/StartupUiState.h"
#include "tools/SimulatedDevice.h"

namespace tools {

namespace {

// The simulated device: its Android classes and the bridge's log and calls.
void ResetToolsState() { SimulatedDevice::Uninstall(); }

// A flag that is read, rather than an initialised constant nobody reads, which an optimising
// build drops: every build type then defines the same statics (tests/tools/process_state.txt).
void RegisterToolsState() {
  static bool s_Registered = false;
  if (s_Registered) return;
  s_Registered = true;
  RegisterStartupUiState();  // with the bootstrap and the content library before it
  RegisterRenderFeaturesState();
  engine::ProcessState::Register("tools", &ResetToolsState);
}

}  // namespace

void ResetProcessState() {
  RegisterToolsState();
  engine::ProcessState::ResetAll();
}

ProcessScope::~ProcessScope() {
  ResetProcessState();
  for (auto& sink : m_Sinks) engine::Log::RemoveSink(sink);
}

void ProcessScope::AddSink(std::shared_ptr<engine::LogSink> sink) {
  engine::Log::AddSink(sink);
  m_Sinks.push_back(std::move(sink));
}

}  // namespace tools
