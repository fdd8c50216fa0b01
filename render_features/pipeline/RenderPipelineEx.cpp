/*
 * Chooses one render scale for a whole camera stack from three sources in a fixed order: the
 * run-time override, the asset's own scale, then the ratio of a target resolution to the camera's
 * size. The switches are static and thus shared by every pipeline, while the asset fields belong
 * to each instance.
 */
#include "render_features/pipeline/RenderPipelineEx.h"

#include <algorithm>

#include "engine/render/RenderPipeline.h"

using namespace engine;

float RenderPipelineEx::GetRenderScale(const Camera& baseCamera, const CameraData& cameraData,
                                       const RenderPipelineAssetEx& asset) {
  // Tested before the camera kind, so the override also reaches scene-view and preview cameras and
  // bypasses the cap of 1 below.
  if (s_UseCustomRenderScale) return s_CustomRenderScale;
  if (cameraData.isSceneViewCamera || cameraData.isPreviewCamera) return asset.renderScale();
  const Vector2Int& target = s_UseAvatarResolution ? asset.avatarResolution() : asset.resolution();
  // A 720 target gives 0.667 on a camera 1080 pixels high; on one 480 high the ratio 1.5 is cut to
  // 1.
  return std::min(1.0f,
                  GetRenderScaleByResolution(target, baseCamera, asset.isResolutionMatchHeight()));
}

float RenderPipelineEx::GetRenderScaleByResolution(const Vector2Int& resolution,
                                                   const Camera& baseCamera, bool matchHeight) {
  if (matchHeight)
    return static_cast<float>(resolution.y) / static_cast<float>(baseCamera.PixelHeight());
  return static_cast<float>(resolution.x) / static_cast<float>(baseCamera.PixelWidth());
}

float RenderPipelineEx::StackRenderScale(const Camera& baseCamera, const CameraData& cameraData,
                                         const RenderPipelineSettings&) const {
  // The asset's render scale is read with the other fields (the same key as the engine's).
  return GetRenderScale(baseCamera, cameraData, m_Asset);
}

void RenderPipelineEx::Install() {
  RenderPipelineExtension::SetFactory(
      [](const Json& asset) -> std::unique_ptr<RenderPipelineExtension> {
        return std::make_unique<RenderPipelineEx>(ReadRecord<RenderPipelineAssetEx>(asset));
      });
}
