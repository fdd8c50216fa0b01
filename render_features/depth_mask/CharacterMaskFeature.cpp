/*
 * Copies the event and layer mask into a new pass on Create, so later edits to either field wait
 * for another Create.
 */
#include "render_features/depth_mask/CharacterMaskFeature.h"

#include "engine/render/ScriptableRenderer.h"

using namespace engine;

void CharacterMaskFeature::Create() {
  m_Pass = std::make_unique<CharacterMaskPass>(m_Event, m_Mask);
}

void CharacterMaskFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                           RenderingData& renderingData) {
  if (renderingData.cameraData.renderType == CameraRenderType::Base)
    renderer.EnqueuePass(m_Pass.get());
}
