/*
 * Draws renderers through the context rather than through the command buffer, which carries only
 * the profiling markers. Execute therefore submits the buffer twice, once on each side of the
 * draw.
 */
#include "render_features/post_process_ex/BeforePipelinePostProcessPass.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/ScriptableRenderContext.h"

using namespace engine;

BeforePipelinePostProcessPass::BeforePipelinePostProcessPass(RenderPassEvent evt) {
  SetRenderPassEvent(evt);
  SetProfilingName("BeforePipelinePostProcessPass");
}

void BeforePipelinePostProcessPass::Execute(ScriptableRenderContext& context,
                                            RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  CommandBuffer* cmd = CommandBufferPool::Get();
  cmd->BeginSample(profilingName());
  context.ExecuteCommandBuffer(*cmd);
  // Without this clear the second submission would replay BeginSample along with EndSample.
  cmd->Clear();
  SortingSettings sorting;
  sorting.criteria = SortingCriteria::CommonTransparent;
  // Transparent sorting depends on distance, so it needs this camera's position.
  sorting.cameraPosition = cam.worldSpaceCameraPos;
  DrawingSettings drawing(m_ShaderTagIdList, sorting);
  drawing.mainLightIndex = renderingData.lightData.mainLightIndex;
  context.DrawRenderers(renderingData.cullResults, drawing, m_FilteringSettings,
                        &m_RenderStateBlock);
  cmd->EndSample(profilingName());
  context.ExecuteCommandBuffer(*cmd);
  // Released only after its last submission.
  CommandBufferPool::Release(cmd);
}
