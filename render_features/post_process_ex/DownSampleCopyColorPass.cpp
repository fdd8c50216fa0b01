/*
 * Records one buffer that allocates a reduced colour texture and blits the camera colour into it.
 * The constructor fixes the event and the texture id, Configure declares the input, and Execute
 * does the copy for the current camera.
 */
#include "render_features/post_process_ex/DownSampleCopyColorPass.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/ScriptableRenderer.h"

using namespace engine;

DownSampleCopyColorPass::DownSampleCopyColorPass(RenderPassEvent evt, int textureId)
    : dstTexture(textureId) {
  SetRenderPassEvent(evt);
  SetProfilingName("DownSampleCopyColorPass");
  SetEndsRenderPass(true);
}

void DownSampleCopyColorPass::Configure(CommandBuffer&, const RenderTextureDescriptor&) {
  ConfigureInput(ScriptableRenderPassInput::TransparentColor);
}

void DownSampleCopyColorPass::Execute(ScriptableRenderContext& context,
                                      RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  CommandBuffer* cmd = CommandBufferPool::Get();
  cmd->BeginSample(profilingName());
  // A copy of the camera's descriptor keeps its other properties, such as the format; a 1920x1080
  // target gives a 960x540 texture.
  RenderTextureDescriptor desc = cam.cameraTargetDescriptor;
  desc.width = HalfSide(desc.width);
  desc.height = HalfSide(desc.height);
  desc.depthBufferBits = 0;
  // The allocation has to precede the blit that writes to it.
  cmd->GetTemporaryRT(dstTexture, desc, FilterMode::Bilinear);
  // A camera without a renderer falls back to the generic camera target.
  const RenderTargetIdentifier source =
      cam.renderer ? cam.renderer->cameraColorTarget() : RenderTargetIdentifier::CameraTarget();
  cmd->Blit(source, RenderTargetIdentifier(dstTexture));
  cmd->EndSample(profilingName());
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}
