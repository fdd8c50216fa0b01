#include "engine/render/MinimalRenderer.h"

#include "engine/render/RenderPipeline.h"

namespace engine {

MinimalRenderer::MinimalRenderer(std::vector<std::unique_ptr<ScriptableRendererFeature>> features)
    : ScriptableRenderer(std::move(features)),
      m_Opaque("DrawOpaqueObjects", true, RenderPassEvent::BeforeRenderingOpaques,
               RenderQueueRange::Opaque(), -1),
      m_Transparent("DrawTransparentObjects", false, RenderPassEvent::BeforeRenderingTransparents,
                    RenderQueueRange::Transparent(), -1) {}

void MinimalRenderer::Setup(ScriptableRenderContext&, RenderingData& renderingData) {
  ConfigureCameraTarget(RenderTargetIdentifier::CameraTarget(),
                        RenderTargetIdentifier::CameraTarget());
  if (renderingData.cameraData.renderType == CameraRenderType::Base) EnqueuePass(&m_Opaque);
  EnqueuePass(&m_Transparent);
}

void MinimalRenderer::Register() {
  RendererTypes::Global().Register(
      "MinimalRenderer",
      [](std::vector<std::unique_ptr<ScriptableRendererFeature>> features, const Json&) {
        return std::make_unique<MinimalRenderer>(std::move(features));
      });
}

}  // namespace engine
