#include "startup_ui/StartupUiState.h"

#include "content/ContentState.h"
#include "engine/ProcessState.h"
#include "startup_ui/AAShaderWarmup.h"

void ResetStartupUiState() { AAShaderWarmup::ResetInstance(); }

void RegisterStartupUiState() {
  RegisterContentState();  // with the bootstrap's before it
  engine::ProcessState::Register("startup_ui", &ResetStartupUiState);
}
