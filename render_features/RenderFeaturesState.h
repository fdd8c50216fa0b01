// The render features' process-wide state: the instance each feature keeps of the feature created
// last, and the static requests and switches the game code sets (twist shadow, post-process copy
// mask, UI blur users and flags, custom render scale). The shared height-fog quad is a resource
// made once for the process and stays.
#pragma once

// Puts the state back to a fresh process's values.
void ResetRenderFeaturesState();
// Registers ResetRenderFeaturesState with engine::ProcessState as "render_features".
void RegisterRenderFeaturesState();
