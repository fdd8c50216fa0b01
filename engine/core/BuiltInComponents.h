// Registers the engine's own component types (by type name) for documents. Each facility folder has
// its Register function; this calls them all once per process.
#pragma once

namespace engine {

void RegisterBuiltInComponents();

// Per facility.
void RegisterUiComponents();
void RegisterRenderComponents();
void RegisterMediaComponents();

}  // namespace engine
