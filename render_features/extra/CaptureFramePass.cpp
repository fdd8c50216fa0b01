/*
 * Carries a captured camera image from request to release, with order as the state that the camera
 * callbacks share. Execute fills the texture, later camera set-ups publish it, and clean-up hands
 * it back on request. The owning feature writes the requests into order; the pass writes the
 * states that follow.
 */
#include "render_features/extra/CaptureFramePass.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/ScriptableRenderer.h"
#include "render_features/extra/CaptureFrame.h"

using namespace engine;

namespace extra {

CaptureFramePass::CaptureFramePass(const CaptureFrameSettings& settings, CaptureFrame& owner)
    : bufferID(Shader::PropertyToID("_BeforePostProcessTexture")),
      m_Settings(settings),
      feature(owner) {
  SetRenderPassEvent(settings.renderPassEvent);
  SetProfilingName(m_ProfilerTag);
}

// The capturing camera's set-up still sees order 1, so publication starts with the next set-up
// after the copy.
void CaptureFramePass::OnCameraSetup(CommandBuffer& cmd, RenderingData&) {
  if (order == 2 && temporaryRT)
    cmd.SetGlobalTexture(bufferID, RenderTargetIdentifier(temporaryRT));
}

void CaptureFramePass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  if (!Captures(cam)) return;
  RenderTextureDescriptor desc = cam.cameraTargetDescriptor;
  desc.depthBufferBits = 0;
  // A new capture while one is held: the held texture goes back first, or the pool would lose it.
  ReturnTexture();
  // Remembered because clean-up and disposal receive no context from which to reach the pool.
  m_Pool = &context.Device().Pool();
  temporaryRT = m_Pool->GetTemporary(desc);
  CommandBuffer* cmd = CommandBufferPool::Get(m_ProfilerTag);
  const RenderTargetIdentifier source =
      cam.renderer ? cam.renderer->cameraColorTarget() : RenderTargetIdentifier::CameraTarget();
  cmd->Blit(source, RenderTargetIdentifier(temporaryRT));
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
  order = 2;
}

bool CaptureFramePass::Captures(const CameraData& cameraData) const {
  return cameraData.IsGameCamera() && cameraData.renderType == CameraRenderType::Base && order == 1;
}

void CaptureFramePass::OnCameraCleanup(CommandBuffer*) {
  if (order != 3) return;
  ReturnTexture();
  order = 0;
  feature.SetActive(false);
}

// Clearing the pointer makes a repeated call do nothing, so a release followed by disposal returns
// the texture once.
void CaptureFramePass::ReturnTexture() {
  if (temporaryRT && m_Pool) m_Pool->ReleaseTemporary(temporaryRT);
  temporaryRT = nullptr;
}

}  // namespace extra
