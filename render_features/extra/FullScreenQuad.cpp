/*
 * Draws a full-screen mesh with the configured material, using matrices that leave its vertices
 * untransformed. The feature checks its own settings when scheduling, and the pass checks the copy
 * it took at Create, so a changed material or event takes effect after another Create.
 */
#include "render_features/extra/FullScreenQuad.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/RenderingUtils.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/ScriptableRenderer.h"

using namespace engine;

namespace extra {

FullScreenQuadPass::FullScreenQuadPass(const FullScreenQuadSettings& settings)
    : m_Settings(settings) {
  SetRenderPassEvent(settings.renderPassEvent);
  SetProfilingName(m_ProfilerTag);
}

void FullScreenQuadPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  // The copy may lack the material the feature has gained since: then there is nothing to draw.
  if (!m_Settings.material) return;
  const CameraData& cam = renderingData.cameraData;
  CommandBuffer* cmd = CommandBufferPool::Get(m_ProfilerTag);
  // With both matrices at identity, the mesh coordinates serve directly as clip-space positions,
  // wherever the camera stands.
  cmd->SetViewProjectionMatrices(glm::mat4(1.0f), glm::mat4(1.0f));
  cmd->DrawMesh(RenderingUtils::FullscreenMesh(), glm::mat4(1.0f), *m_Settings.material, 0, -1);
  // Puts the camera's matrices back, or passes recorded later would draw their geometry with
  // identity.
  cmd->SetViewProjectionMatrices(cam.GetViewMatrix(), cam.GetGPUProjectionMatrix());
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}

void FullScreenQuad::Create() {
  m_RenderQuadPass = std::make_unique<FullScreenQuadPass>(m_Settings);
}

void FullScreenQuad::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) {
  if (m_Settings.material) renderer.EnqueuePass(m_RenderQuadPass.get());
}

}  // namespace extra
