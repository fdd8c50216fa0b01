/*
 * Connects the game code and the renderer to one UIDrawModelPass: texture size and camera values
 * are forwarded to it, and it is queued for each camera while IsUsing is set. Create builds the
 * pass from the settings; before that the forwarding methods do nothing, so values sent too early
 * are lost.
 */
#include "render_features/ui_model/UIDrawModelFeature.h"

#include "engine/render/ScriptableRenderer.h"

using namespace engine;

UIDrawModelFeature::~UIDrawModelFeature() {
  if (s_Instance == this) s_Instance = nullptr;
}

void UIDrawModelFeature::SetupRTSize(const glm::ivec2& size) {
  if (m_Pass) m_Pass->SetupRTSize(size);
}

void UIDrawModelFeature::RenderCamera(float fov, float nearClip, float farClip,
                                      const glm::vec3& pos, const glm::quat& rot) {
  if (m_Pass) m_Pass->SetupCamera(fov, nearClip, farClip, pos, rot);
}

void UIDrawModelFeature::Clear() {
  if (m_Pass) m_Pass->Clear();
}

void UIDrawModelFeature::Create() {
  s_Instance = this;
  m_Pass = std::make_unique<UIDrawModelPass>(m_Setting.renderPassEvent);
  m_Pass->SetupRenderParams(m_Setting.renderQueueRange, m_Setting.layerMask,
                            m_Setting.renderingLayerMask, &m_Setting.passNames);
  // The size in the settings is a starting value that SetupRTSize replaces.
  m_Pass->SetupRT(m_Setting.renderTextureName, m_Setting.renderTextureSize);
  m_Pass->SetIsCrossStackPass(true);
}

void UIDrawModelFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                         RenderingData& renderingData) {
  if (!IsUsing || !m_Pass) return;
  // Both flags describe the current camera and must be set before ConfigureTargetForCamera, which
  // reads isBaseCamera to choose the target.
  m_Pass->isStackCamera = renderingData.cameraData.resolveFinalTarget;
  m_Pass->isBaseCamera = renderingData.cameraData.renderType == CameraRenderType::Base;
  m_Pass->ConfigureTargetForCamera();
  renderer.EnqueuePass(m_Pass.get());
}

void UIDrawModelFeature::Dispose(bool) {
  if (m_Pass) m_Pass->Clear();
  IsUsing = false;
  // Any feature's disposal, not only the instance's own: after it the game code reaches no
  // feature until the next creation.
  s_Instance = nullptr;
}
