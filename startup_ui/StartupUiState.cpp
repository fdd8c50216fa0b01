#include "startup_ui/StartupUiState.h"

#include "boot/BootState.h"
#include "content/ContentState.h"
#include "engine/ProcessState.h"
#include "startup_ui/AAShaderWarmup.h"

void ResetStartupUiState() { AAShaderWarmup::ResetInstance(); }

void RegisterStartupUiState() {
  GameAOT::RegisterBootState();
  RegisterContentState();
  engine::ProcessState::Register("startup_ui", &ResetStartupUiState);
}
