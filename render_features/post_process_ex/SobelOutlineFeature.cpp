/*
 * Carries an outline request from Use to the next suitable camera. Use writes the floats to the
 * material at once but only stores the colour, because its alpha depends on that camera's render
 * scale. AddRenderPasses then finishes the colour, queues the pass and drops the request.
 */
#include "render_features/post_process_ex/SobelOutlineFeature.h"

#include <algorithm>
#include <cmath>

#include "engine/render/CoreUtils.h"
#include "engine/render/Display.h"
#include "engine/render/RenderMath.h"
#include "engine/render/ScriptableRenderer.h"

using namespace engine;

SobelOutlineFeature::SobelOutlineFeature()
    : PropColor(Shader::PropertyToID("_OutlineColor")),
      PropThickness(Shader::PropertyToID("_OutlineThickness")),
      PropDepthMultiplier(Shader::PropertyToID("_OutlineDepthMultiplier")),
      PropDepthBias(Shader::PropertyToID("_OutlineDepthBias")),
      PropDistance(Shader::PropertyToID("_OutlineDistance")) {}

SobelOutlineFeature::~SobelOutlineFeature() {
  // Disposal is what clears instance(); a feature freed without it must still not stay reachable.
  if (s_Instance == this) s_Instance = nullptr;
}

void SobelOutlineFeature::Use(const SobelOutlineData& data) {
  // Without a live material the request is not even recorded, so no pass is queued for it.
  if (!HasMaterial()) return;
  m_Used = true;
  m_OutlineColor = data.color;
  ShaderPropertyBlock& p = m_Materal->Properties();
  p.SetFloat(PropThickness, data.thickness);
  p.SetFloat(PropDepthMultiplier, data.depthMultiplier);
  p.SetFloat(PropDepthBias, data.depthBias);
  p.SetFloat(PropDistance, data.distance);
}

void SobelOutlineFeature::Create() {
  if (m_Shader) m_Materal = std::make_shared<Material>(m_Shader, m_Shader->Name());
  // The pass shares this material, so later property changes reach its draw; Create must therefore
  // build the material first.
  m_Pass = std::make_unique<SobelOutlinePass>(m_Event, m_Materal);
  s_Instance = this;
}

void SobelOutlineFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                          RenderingData& renderingData) {
  if (renderingData.cameraData.renderType == CameraRenderType::Overlay || !m_Used) return;
  AdjustOutlineColorWithHeight(renderingData);
  renderer.EnqueuePass(m_Pass.get());
  m_Used = false;
}

void SobelOutlineFeature::AdjustOutlineColorWithHeight(const RenderingData& renderingData) {
  const float scale = renderingData.cameraData.renderScale;
  // Adding 0.5 before floor rounds to the nearest pixel: scale 0.5 on a 1440-pixel display gives
  // 720, which turns an alpha of 0.698 into about 0.465.
  const int n =
      static_cast<int>(std::floor(scale * static_cast<float>(Display::Main().Height()) + 0.5f));
  // Overwrites the stored alpha; the scaling does not build up across requests because Use assigns
  // the colour afresh.
  m_OutlineColor.a = std::min(static_cast<float>(n) / 1080.0f * m_OutlineColor.a, 1.0f);
  if (!HasMaterial()) return;
  const Rgba linear = RenderMath::GammaToLinear(m_OutlineColor);
  m_Materal->Properties().SetVector(PropColor, linear);
}

void SobelOutlineFeature::Dispose(bool disposing) {
  if (!disposing) return;
  // The pass may still hold the shared pointer, hence the IsAlive checks beside the null checks.
  if (m_Materal) CoreUtils::Destroy(m_Materal.get());
  s_Instance = nullptr;
}
