// The render layer's own makers for the bundle asset types "Material", "Mesh" and "Shader"
// (stored forms in engine/assets/AssetTypes.h): registered, they replace the engine's plain data,
// so a loaded material is one a renderer can draw and a collection holds render objects.
//   Material  the registered shader of its name (ShaderLibrary); a shader the library lacks is
//             content this device cannot run, stood in for by a shader of that name without
//             passes (nothing draws with it)
//   Mesh      positions and one sub-mesh of triangles, indices checked
//   Shader    a shader object of its own with the passes of the registered shader of that name
//             (none when the library lacks it): unloading the bundle ends that object, never the
//             library's
// The plain types stay the engine's default; whoever wants render objects (the program, the
// system's warm-up, tests) registers these once at start-up, on the main thread.
#pragma once

namespace engine {

void RegisterRenderAssetTypes();

}  // namespace engine
