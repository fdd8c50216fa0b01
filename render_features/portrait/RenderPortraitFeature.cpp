/*
 * Hands the current request and tuning values to one reused pass, then queues it for each base
 * game camera. Create must have run first, since it makes the pass.
 */
#include "render_features/portrait/RenderPortraitFeature.h"

#include "engine/render/ScriptableRenderer.h"

using namespace engine;

RenderPortraitFeature::~RenderPortraitFeature() {
  // Disposal keeps the instance for the game code; a destroyed feature must not stay reachable.
  if (Instance == this) Instance = nullptr;
}

void RenderPortraitFeature::Create() {
  Instance = this;
  m_Pass = std::make_unique<RenderPortraitPass>();
  m_Pass->SetRenderPassEvent(m_Event);
}

void RenderPortraitFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                            RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  if (cam.cameraType != CameraType::Game || cam.renderType != CameraRenderType::Base) return;
  if (!m_Data || !m_Pass) return;
  // Setup runs again for every camera, so a changed request or angle takes effect the next time
  // passes are added.
  m_Pass->Setup(m_Data, lightDirectionAngle, test, isEditor);
  renderer.EnqueuePass(m_Pass.get());
}
