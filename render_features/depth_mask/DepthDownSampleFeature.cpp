/*
 * Schedules the half-size depth copy and builds its material and pass on first use, since Create
 * does nothing. The material is handed over again at each scheduling, so a rebuilt one reaches the
 * pass before it executes.
 */
#include "render_features/depth_mask/DepthDownSampleFeature.h"

#include "engine/render/CoreUtils.h"
#include "engine/render/ScriptableRenderer.h"

using namespace engine;

void DepthDownSampleFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                             RenderingData& renderingData) {
  if (renderingData.cameraData.renderType != CameraRenderType::Base || !m_DepthDownSamplePS) return;
  // Also after disposal destroyed it.
  if (!m_DepthDownSampleMaterial || !m_DepthDownSampleMaterial->IsAlive())
    m_DepthDownSampleMaterial =
        std::make_shared<Material>(m_DepthDownSamplePS, m_DepthDownSamplePS->Name());
  if (!m_DepthDownSamplePass)
    m_DepthDownSamplePass =
        std::make_unique<DepthDownSamplePass>(RenderPassEvent::BeforeRenderingTransparents);
  m_DepthDownSamplePass->Setup(m_DepthDownSampleMaterial);
  renderer.EnqueuePass(m_DepthDownSamplePass.get());
}

// Keeps the pointer to the destroyed material; the IsAlive test at the next scheduling notices and
// replaces it.
void DepthDownSampleFeature::Dispose(bool) {
  if (m_DepthDownSampleMaterial) CoreUtils::Destroy(m_DepthDownSampleMaterial.get());
}
