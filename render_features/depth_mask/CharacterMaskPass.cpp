/*
 * Issues two draws over the same culling results, sorting and filter, changing just the shader
 * pass name between them.
 */
#include "render_features/depth_mask/CharacterMaskPass.h"

#include "engine/render/ScriptableRenderContext.h"

using namespace engine;

// The filter accepts all 32 rendering-layer bits, so only the opaque queue range and the layer
// mask narrow the selection.
CharacterMaskPass::CharacterMaskPass(RenderPassEvent evt, std::int32_t layerMask)
    : m_FilteringSetting(RenderQueueRange::Opaque(), layerMask, 0xFFFFFFFFu) {
  SetRenderPassEvent(evt);
  SetProfilingName("CharacterMaskPass");
}

void CharacterMaskPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  SortingSettings sorting;
  sorting.criteria = cam.defaultOpaqueSortFlags;
  sorting.cameraPosition = cam.worldSpaceCameraPos;
  DrawingSettings drawing(m_BeforeCharacterMaskId, sorting);
  drawing.mainLightIndex = renderingData.lightData.mainLightIndex;
  context.DrawRenderers(renderingData.cullResults, drawing, m_FilteringSetting,
                        &m_RenderSatteBlock);
  // Overwrites the name in slot 0 rather than adding a second one, so this draw selects
  // CharacterMask alone.
  drawing.SetShaderPassName(0, m_CharacterMaskId);
  context.DrawRenderers(renderingData.cullResults, drawing, m_FilteringSetting,
                        &m_RenderSatteBlock);
}
