/*
 * Draws the visible transparent renderers of one layer mask into a texture of its own.
 * SetRenderTexture has to supply that texture before Configure, which makes it the target and
 * requests the clear. Execute draws from the camera's cull results, so an object culled for the
 * camera does not appear in the capture either.
 */
#include "render_features/ui_capture/UICaptureDrawPass.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/ScriptableRenderContext.h"

using namespace engine;

UICaptureDrawPass::UICaptureDrawPass(RenderPassEvent evt, std::int32_t layerMask)
    : m_FilteringSettings(RenderQueueRange::Transparent(), layerMask, 0xFFFFFFFFu),
      m_ShaderTagIdList{ShaderTagId("SRPDefaultUnlit"), ShaderTagId("UniversalForward"),
                        ShaderTagId("UniversalForwardOnly")} {
  SetProfilingName("UICaptureDrawPass");
  SetRenderPassEvent(evt);
}

void UICaptureDrawPass::Configure(CommandBuffer&, const RenderTextureDescriptor&) {
  ConfigureTarget(RenderTargetIdentifier(m_RTColor.Get()), RenderTargetIdentifier());
  ConfigureClear(ClearFlag::All, {0.0f, 0.0f, 0.0f, 1.0f});
  // The colour is the result of the capture and must outlive the pass; depth is not needed once
  // the drawing ends.
  ConfigureColorStoreAction(RenderBufferStoreAction::Store);
  ConfigureDepthStoreAction(RenderBufferStoreAction::DontCare);
}

void UICaptureDrawPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  SortingSettings sorting;
  sorting.criteria = SortingCriteria::CommonTransparent | SortingCriteria::CanvasOrder;
  sorting.cameraPosition = cam.worldSpaceCameraPos;
  DrawingSettings drawing(m_ShaderTagIdList[0], sorting);
  // The constructor above filled slot 0 with the first tag; slots 1 and 2 add the other two, so
  // shaders with any of the three passes are drawn.
  drawing.SetShaderPassName(1, m_ShaderTagIdList[1]);
  drawing.SetShaderPassName(2, m_ShaderTagIdList[2]);
  drawing.perObjectData = PerObjectData::LightData;
  drawing.enableInstancing = false;
  drawing.mainLightIndex = renderingData.lightData.mainLightIndex;
  CommandBuffer* cmd = CommandBufferPool::Get("UICaptureDrawPass");
  cmd->BeginSample("UICaptureDrawPass");
  // Submits the sample's start before the draw, which goes straight to the context; otherwise the
  // draw would fall outside the sample. The clear keeps the start from being submitted again
  // together with the end.
  context.ExecuteCommandBuffer(*cmd);
  cmd->Clear();
  context.DrawRenderers(renderingData.cullResults, drawing, m_FilteringSettings);
  cmd->EndSample("UICaptureDrawPass");
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}
