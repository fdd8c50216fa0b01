/*
 * Records one blit between the texture and the target that Setup stores; both stay in force for
 * later runs until Setup replaces them.
 */
#include "render_features/pipeline/DrawBGPass.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/ScriptableRenderContext.h"

using namespace engine;

DrawBGPass::DrawBGPass(RenderPassEvent evt) {
  SetProfilingName("DrawBGPass");
  SetRenderPassEvent(evt);
}

void DrawBGPass::Setup(RenderTexture* texture, const RenderTargetIdentifier& target,
                       const Material*) {
  m_RT = texture;
  m_Target = target;
}

void DrawBGPass::Execute(ScriptableRenderContext& context, RenderingData&) {
  RenderTexture* source = m_RT.Get();
  // Leaves before a command buffer is taken from the pool, so this path has nothing to release.
  if (!source || m_Target.IsNone()) return;
  CommandBuffer* cmd = CommandBufferPool::Get("DrawBGPass");
  cmd->BeginSample("DrawBGPass");
  cmd->Blit(RenderTargetIdentifier(source), m_Target);
  cmd->EndSample("DrawBGPass");
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}
