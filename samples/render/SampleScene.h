// The render sample: a ground, spheres and cubes (about 20,000 triangles) on named layers, a
// directional light, a base game camera with post-processing and an overlay UI camera with a
// panel; the pipeline asset is a forward renderer with the global render settings, a
// render-objects pass that shows the "model" objects through what hides them, the UI background
// blur and the UI capture.
#pragma once

#include <glm/vec3.hpp>

#include <string>

#include "engine/core/Json.h"

namespace samples {

// Object layers of the sample project.
inline constexpr int kModelLayer = 8;
inline constexpr int kUICaptureLayer = 9;
inline constexpr int kBlurredUILayer = 10;

// Names the sample's layers, and adds its meshes, materials and textures to RenderAssets.
// Needs a running engine and the sample shaders.
void RegisterSampleAssets();
// The pipeline asset (one forward renderer with the sample's features).
engine::Json SamplePipelineAsset();
// The scene document.
engine::Json SampleSceneDocument();
// Loads the scene (single mode) into the running engine.
void LoadSampleScene();

// Scene-document pieces: an object with its transform (Euler degrees) and components, and a mesh
// renderer component naming its mesh and material assets.
engine::Json SceneObject(const std::string& name, int layer, glm::vec3 position, glm::vec3 rotation,
                         glm::vec3 scale, engine::Json components);
engine::Json MeshRendererEntry(const char* mesh, const char* material, int sortingOrder = 0);

}  // namespace samples
