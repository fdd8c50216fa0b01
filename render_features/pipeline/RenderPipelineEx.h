// The game's additions to the render pipeline: the render scale of a camera stack, chosen from a
// target resolution on the pipeline asset or set by the game at run time. The statics are entry
// points for the game code (main thread). Install() makes every pipeline built afterwards use
// GetRenderScale for its stacks.
#pragma once

#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/RenderPipelineExtension.h"
#include "engine/render/RenderingData.h"
#include "render_features/pipeline/RenderPipelineAssetEx.h"

class RenderPipelineEx final : public engine::RenderPipelineExtension {
 public:
  explicit RenderPipelineEx(RenderPipelineAssetEx asset) : m_Asset(asset) {}

  // Every game camera stack uses customRenderScale() while set.
  static bool useCustomRenderScale() { return s_UseCustomRenderScale; }
  static void SetUseCustomRenderScale(bool value) { s_UseCustomRenderScale = value; }
  // Not clamped.
  static float customRenderScale() { return s_CustomRenderScale; }
  static void SetCustomRenderScale(float value) { s_CustomRenderScale = value; }
  // Use the asset's avatar resolution instead of its resolution.
  static bool useAvatarResolution() { return s_UseAvatarResolution; }
  static void SetUseAvatarResolution(bool value) { s_UseAvatarResolution = value; }

  // The custom scale when set; the asset's render scale for scene-view and preview cameras; else
  // min(1, GetRenderScaleByResolution(...)). Never snapped to 1.
  static float GetRenderScale(const engine::Camera& baseCamera,
                              const engine::CameraData& cameraData,
                              const RenderPipelineAssetEx& asset);
  // Target height / camera pixel height when matching height, else the widths, as floats.
  static float GetRenderScaleByResolution(const Vector2Int& resolution,
                                          const engine::Camera& baseCamera, bool matchHeight);

  const RenderPipelineAssetEx& Asset() const { return m_Asset; }
  float StackRenderScale(const engine::Camera& baseCamera, const engine::CameraData& cameraData,
                         const engine::RenderPipelineSettings& settings) const override;

  // Installs the extension factory (reads the asset's fields; a wrong type is a JsonException).
  static void Install();

 private:
  RenderPipelineAssetEx m_Asset;
  static inline bool s_UseCustomRenderScale = false;
  static inline float s_CustomRenderScale = 1.0f;
  static inline bool s_UseAvatarResolution = false;
};
