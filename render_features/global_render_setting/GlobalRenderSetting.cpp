/*
 * Keeps two float lists: the configured one, which the value setters leave alone, and a working
 * copy that they change and the pass publishes as global shader floats. Create builds the copy,
 * sets the textures and makes the pass. AddRenderPasses then lends the pass a pointer to the copy,
 * so a value set before the pass executes still reaches that frame.
 */
#include "render_features/global_render_setting/GlobalRenderSetting.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/ScriptableRenderer.h"
#include "engine/render/Shader.h"

using namespace engine;

GlobalRenderSetting::GlobalRenderSettingPass::GlobalRenderSettingPass(RenderPassEvent evt) {
  SetRenderPassEvent(evt);
  SetProfilingName("GlobalRenderSettingPass");
}

void GlobalRenderSetting::GlobalRenderSettingPass::Execute(ScriptableRenderContext& context,
                                                           RenderingData&) {
  CommandBuffer* cmd = CommandBufferPool::Get();
  if (m_FloatSettings)
    for (const FloatSetting& s : *m_FloatSettings) cmd->SetGlobalFloat(s.name, s.value);
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}

GlobalRenderSetting::~GlobalRenderSetting() {
  // A feature destroyed without disposal must not stay reachable.
  if (s_Instance == this) s_Instance = nullptr;
}

void GlobalRenderSetting::SetFloatValue(const std::string& name, float value) {
  for (FloatSetting& s : m_PerFrameFloatSettings)
    if (s.name == name) {
      s.value = value;
      return;
    }
}

// A result of 0 does not tell a missing name from a stored 0.
float GlobalRenderSetting::GetFloatValue(const std::string& name) const {
  for (const FloatSetting& s : m_PerFrameFloatSettings)
    if (s.name == name) return s.value;
  return 0.0f;
}

float GlobalRenderSetting::GetFloatValueRaw(const std::string& name) const {
  for (const FloatSetting& s : floatSettings)
    if (s.name == name) return s.value;
  return 0.0f;
}

// Matches by index, not by first hit: with configured A=1, B=2, A=3, resetting A restores entries
// 0 and 2, while SetFloatValue changes entry 0 only.
void GlobalRenderSetting::ResetFloatValue(const std::string& name) {
  // The configured list may have been edited since creation: positions the per-frame list does
  // not have are skipped.
  for (size_t i = 0; i < floatSettings.size() && i < m_PerFrameFloatSettings.size(); ++i)
    if (floatSettings[i].name == name) m_PerFrameFloatSettings[i] = floatSettings[i];
}

void GlobalRenderSetting::Create() {
  s_Instance = this;
  // Clearing first keeps a repeated Create from appending duplicates; it also drops values set at
  // run time.
  m_PerFrameFloatSettings.clear();
  for (const FloatSetting& s : floatSettings) m_PerFrameFloatSettings.push_back(s);
  for (const TextureSetting& t : textureSettings) Shader::SetGlobalTexture(t.name, t.texture.get());
  m_RenderSettingPass = std::make_unique<GlobalRenderSettingPass>(RenderPassEvent::BeforeRendering);
}

void GlobalRenderSetting::AddRenderPasses(ScriptableRenderer& renderer,
                                          RenderingData& renderingData) {
  if (renderingData.cameraData.renderType != CameraRenderType::Base) return;
  if (m_PerFrameFloatSettings.empty() || !m_RenderSettingPass) return;
  // The pass keeps this address and the renderer gets a raw pointer, so the feature must outlive
  // the pass's execution.
  m_RenderSettingPass->SetFloatSettings(&m_PerFrameFloatSettings);
  renderer.EnqueuePass(m_RenderSettingPass.get());
}

void GlobalRenderSetting::Dispose(bool) { s_Instance = nullptr; }

void GlobalRenderSetting::DescribeFields(FieldTable<GlobalRenderSetting>& f) {
  f.Field("textureSettings", &GlobalRenderSetting::textureSettings);
  f.Field("floatSettings", &GlobalRenderSetting::floatSettings);
}
