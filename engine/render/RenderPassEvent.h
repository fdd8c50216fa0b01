// When a render pass runs within a camera's frame (passes run in ascending event order), and the
// camera textures a pass declares it needs. The four events between the skybox and the transparent
// objects and the input TransparentColor are the game's additions to the pipeline.
#pragma once

#include <cstdint>

namespace engine {

enum class RenderPassEvent : std::int32_t {
  BeforeRendering = 0,
  BeforeRenderingShadows = 50,
  AfterRenderingShadows = 100,
  BeforeRenderingPrePasses = 150,
  BeforeRenderingPrepasses = 151,
  AfterRenderingPrePasses = 200,
  BeforeRenderingGbuffer = 210,
  AfterRenderingGbuffer = 220,
  BeforeRenderingDeferredLights = 230,
  AfterRenderingDeferredLights = 240,
  BeforeRenderingOpaques = 250,
  AfterRenderingOpaques = 300,
  BeforeRenderingSkybox = 350,
  AfterRenderingSkybox = 400,
  RenderingCharacterMask = 410,
  RenderingModel = 415,
  RenderingHightlightModel = 435,
  AfterRenderingHightlightModel = 440,
  BeforeRenderingTransparents = 450,
  AfterRenderingTransparents = 500,
  BeforeRenderingPostProcessing = 550,
  AfterRenderingPostProcessing = 600,
  AfterRendering = 1000,
};

inline constexpr int ToInt(RenderPassEvent e) { return static_cast<int>(e); }
inline constexpr RenderPassEvent ToEvent(int value) { return static_cast<RenderPassEvent>(value); }

// Bit flags; the renderer ORs the declarations of all queued passes.
enum class ScriptableRenderPassInput : std::int32_t {
  None = 0,
  Depth = 1,
  Normal = 2,
  Color = 4,
  Motion = 8,
  TransparentColor = 16,
};
inline ScriptableRenderPassInput operator|(ScriptableRenderPassInput a,
                                           ScriptableRenderPassInput b) {
  return static_cast<ScriptableRenderPassInput>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(ScriptableRenderPassInput set, ScriptableRenderPassInput bit) {
  return (static_cast<int>(set) & static_cast<int>(bit)) != 0;
}

}  // namespace engine
