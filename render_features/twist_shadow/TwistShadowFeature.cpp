/*
 * Builds one pass from the serialized fields and passes it the static request's values when a
 * request is pending.
 */
#include "render_features/twist_shadow/TwistShadowFeature.h"

#include "engine/render/ScriptableRenderer.h"

using namespace engine;

void TwistShadowFeature::Create() {
  m_Pass = std::make_unique<TwistShadowPass>(m_Event, m_Mask, m_Material);
}

void TwistShadowFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                         RenderingData& renderingData) {
  // An overlay camera returns before the request is cleared, so it stays pending for a later
  // camera.
  if (!isOn || renderingData.cameraData.renderType == CameraRenderType::Overlay || !m_Pass) return;
  m_Pass->planeY = planeY;
  m_Pass->twistShadowColor = twistShadowColor;
  m_Pass->mode = mode;
  renderer.EnqueuePass(m_Pass.get());
  isOn = false;
}
