// Registers the game's renderer types, feature types and scene components by type name, so
// renderer assets and scene documents can name them. Once per process (later calls do nothing).
#pragma once

void RegisterRenderFeatures();
