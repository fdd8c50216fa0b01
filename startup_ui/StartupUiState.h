// The start-up screens' process-wide state: the shader warm-up's instance. (The intro's played
// marker and the start flags the screens share belong to the bootstrap.)
#pragma once

// Puts the state back to a fresh process's values.
void ResetStartupUiState();
// Registers ResetStartupUiState with engine::ProcessState as "startup_ui", after the resets of the
// bootstrap and the content library.
void RegisterStartupUiState();
