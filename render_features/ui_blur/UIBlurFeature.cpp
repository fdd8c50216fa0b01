/*
 * Counts users in a static and, while there are some, schedules a blur and a background pass for
 * game cameras that are not base cameras. Use and SetDirty mark the blur stale; AddRenderPasses
 * turns that mark into a single enqueued blur and clears it, while the background pass is enqueued
 * every time. Create must run before AddRenderPasses, which uses both passes directly.
 */
#include "render_features/ui_blur/UIBlurFeature.h"

#include "engine/render/ScriptableRenderer.h"
#include "engine/render/Shader.h"

using namespace engine;

namespace RendererFeatures::UIBlur {

const std::string UIBlurFeature::s_UIBlurRTName = "_UIBlurTexture";

int UIBlurFeature::BlurOffsetId() {
  static const int id = Shader::PropertyToID("_Offset");
  return id;
}

UIBlurFeature::~UIBlurFeature() {
  // Disposal keeps the static; a destroyed feature must not stay reachable through it.
  if (s_Instance == this) s_Instance = nullptr;
}

// Only the step from no users to one marks the blur dirty; a second or third user shares the
// existing result.
void UIBlurFeature::Use() {
  if (s_Usage <= 0) s_IsDirty = true;
  ++s_Usage;
}

void UIBlurFeature::Release() {
  // The count stops at 0, so a surplus Release does not cancel out a later Use.
  if (s_Usage > 0) --s_Usage;
}

void UIBlurFeature::Clear() { s_Usage = 0; }

void UIBlurFeature::SetDirty() {
  s_IsDirty = true;
  s_IsReady = false;
}

void UIBlurFeature::Create() {
  s_Instance = this;
  (void)s_BlurCount;
  m_BlurShader = Shader::Find("Hidden/PostProcessEX/DualKawaseBlur");
  if (m_BlurShader) {
    m_BlurMaterial = std::make_shared<Material>(m_BlurShader, "UIBlur");
    // The radius is copied into the material here; the feature does not copy m_BlurRadius again
    // until the next Create.
    m_BlurMaterial->SetFloat("_Offset", m_BlurRadius);
  }
  m_BlitShader = Shader::Find("Hidden/PostProcessEX/FullscreenTexture");
  if (m_BlitShader) m_BlitMaterial = std::make_shared<Material>(m_BlitShader, "UIBlurBlit");
  // Event 498 comes before 499, which places the blur ahead of the background pass.
  m_BlurPass = std::make_unique<BlurPass>(ToEvent(498), m_MaxBlurCount);
  m_DrawBGPass = std::make_unique<DrawBGPass>(ToEvent(499));
}

void UIBlurFeature::CreateRT(const std::string& name, const RenderingData& renderingData) {
  const RenderTextureDescriptor& target = renderingData.cameraData.cameraTargetDescriptor;
  RenderTextureDescriptor desc =
      GetCompatibleDescriptor(target, target.width, target.height, RenderTextureFormat::ARGB32);
  desc.sRGB = true;
  desc.memoryless = RenderTextureMemoryless::None;
  m_BlurRT = std::make_unique<RenderTexture>(desc, name);
}

void UIBlurFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  if (!cam.IsGameCamera() || s_Usage <= 0) return;
  // This comes before the camera type test, so a base camera can already create the texture
  // although it schedules no pass.
  if (!m_BlurRT) CreateRT(s_UIBlurRTName, renderingData);
  if (m_MaxBlurCount <= 0 || cam.renderType == CameraRenderType::Base) return;
  if (s_IsDirty) {
    // Setup's result can be ignored because SetDirty follows and forces a new blur in any case.
    m_BlurPass->Setup(m_BlurRT.get(), m_BlurMaterial);
    m_BlurPass->SetDirty();
    s_IsDirty = false;
    renderer.EnqueuePass(m_BlurPass.get());
  }
  // Ready means that the passes have been scheduled, not that the blur has been executed.
  s_IsReady = true;
  renderer.EnqueuePass(m_DrawBGPass.get());
}

void UIBlurFeature::Dispose(bool) { m_BlurRT.reset(); }

void UIBlurFeature::DescribeFields(FieldTable<UIBlurFeature>& f) {
  f.Field("m_BlurRadius", &UIBlurFeature::m_BlurRadius);
  f.Field("m_MaxBlurCount", &UIBlurFeature::m_MaxBlurCount).FormerName("MaxBlurCount");
}

}  // namespace RendererFeatures::UIBlur
