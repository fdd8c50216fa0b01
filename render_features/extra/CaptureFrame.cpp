#include "render_features/extra/CaptureFrame.h"

#include "engine/render/ScriptableRenderer.h"

namespace extra {

void CaptureFrame::Create() { m_capPass = std::make_unique<CaptureFramePass>(m_Settings, *this); }

void CaptureFrame::AddRenderPasses(engine::ScriptableRenderer& renderer,
                                   engine::RenderingData& renderingData) {
  if (order != 0) {
    m_capPass->order = order;
    order = 0;
  }
  // Its copy ends the render pass only on the camera that captures.
  m_capPass->SetEndsRenderPass(m_capPass->Captures(renderingData.cameraData));
  renderer.EnqueuePass(m_capPass.get());
}

void CaptureFrame::Dispose(bool) {
  if (m_capPass) m_capPass->ReturnTexture();
}

}  // namespace extra
