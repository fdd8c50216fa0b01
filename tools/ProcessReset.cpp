#include "tools/ProcessReset.h"

#include "engine/ProcessState.h"
#include "render_features/RenderFeaturesState.h"
#include "startup_ui/StartupUiState.h"
#include "tools/SimulatedDevice.h"

namespace tools {

namespace {

// The simulated device: its Android classes and the bridge's log and calls.
void ResetToolsState() { SimulatedDevice::Uninstall(); }

void RegisterToolsState() {
  static const bool s_Registered = [] {
    RegisterStartupUiState();  // with the bootstrap and the content library before it
    RegisterRenderFeaturesState();
    engine::ProcessState::Register("tools", &ResetToolsState);
    return true;
  }();
  (void)s_Registered;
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
