/*
 * Draws the culled renderers of one queue range and layer mask. The constructor fixes filter, tags
 * and event, SetStencilState may add an override, and Execute joins these with the camera's data
 * and leaves the drawing to the context.
 */
#include "engine/render/DrawObjectsPass.h"

#include "engine/render/ScriptableRenderContext.h"

namespace engine {

std::vector<ShaderTagId> DrawObjectsPass::DefaultShaderTags() {
  return {ShaderTagId("SRPDefaultUnlit"), ShaderTagId("UniversalForward"),
          ShaderTagId("UniversalForwardOnly")};
}

DrawObjectsPass::DrawObjectsPass(std::string profilerTag, bool opaque, RenderPassEvent evt,
                                 RenderQueueRange range, std::int32_t layerMask)
    : m_IsOpaque(opaque), m_Filtering(range, layerMask), m_ShaderTags(DefaultShaderTags()) {
  SetProfilingName(std::move(profilerTag));
  m_RenderPassEvent = evt;
}

void DrawObjectsPass::SetStencilState(const StencilState& state, int reference) {
  // Adds the stencil bit and keeps the others; the override stays for later Execute calls.
  m_RenderState.mask |= static_cast<std::int32_t>(RenderStateMask::Stencil);
  m_RenderState.stencilState = state;
  m_RenderState.stencilReference = reference;
}

void DrawObjectsPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  SortingSettings sorting;
  sorting.criteria = m_IsOpaque ? cam.defaultOpaqueSortFlags : SortingCriteria::CommonTransparent;
  sorting.cameraPosition = cam.worldSpaceCameraPos;
  DrawingSettings drawing(m_ShaderTags, sorting);
  drawing.mainLightIndex = renderingData.lightData.mainLightIndex;
  // Works on a copy, so one camera's culling mask does not narrow the next one's: layers 0110
  // under a camera mask of 0011 leave 0010.
  FilteringSettings filtering = m_Filtering;
  if (cam.camera) filtering.layerMask &= cam.camera->CullingMask();
  context.DrawRenderers(renderingData.cullResults, drawing, filtering, &m_RenderState);
}

}  // namespace engine
