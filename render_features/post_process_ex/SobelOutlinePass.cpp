/*
 * Records a single quad draw between two profiling markers and submits it in one buffer. Configure
 * declares the inputs; the material is shared with whoever built the pass.
 */
#include "render_features/post_process_ex/SobelOutlinePass.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/ScriptableRenderContext.h"

using namespace engine;

SobelOutlinePass::SobelOutlinePass(RenderPassEvent evt, std::shared_ptr<Material> material)
    : m_Material(std::move(material)) {
  SetRenderPassEvent(evt);
  SetProfilingName("SobelOutlinePass");
}

void SobelOutlinePass::Configure(CommandBuffer&, const RenderTextureDescriptor&) {
  ConfigureInput(ScriptableRenderPassInput::Depth | ScriptableRenderPassInput::Color);
}

// A non-null pointer is not enough, since the material can be destroyed while this pass still
// holds it.
void SobelOutlinePass::Execute(ScriptableRenderContext& context, RenderingData&) {
  // The feature enqueues the pass only with its material; a pass made without one draws nothing.
  if (!m_Material || !m_Material->IsAlive()) return;
  CommandBuffer* cmd = CommandBufferPool::Get();
  cmd->BeginSample("SobelOutlinePass");
  // Four vertices form one quad, drawn as a single instance without a mesh.
  cmd->DrawProcedural(glm::mat4(1.0f), *m_Material, 0, MeshTopology::Quads, 4, 1);
  cmd->EndSample("SobelOutlinePass");
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}
