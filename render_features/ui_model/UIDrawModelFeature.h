// The UI model texture feature: while IsUsing is set (by a UIDrawModelHelper or the game code),
// every camera of a stack enqueues the pass; the base camera draws the models into the texture
// named by the settings and the camera that resolves the stack releases it (UIDrawModelPass).
// Instance is the feature created last; disposing any feature clears it (and that feature's
// IsUsing), destroying one clears only its own.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>

#include "engine/core/Fields.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/ui_model/UIDrawModelPass.h"
#include "render_features/ui_model/UIDrawModelSetting.h"

class UIDrawModelFeature : public engine::ScriptableRendererFeature {
 public:
  ~UIDrawModelFeature() override;

  static UIDrawModelFeature* Instance() { return s_Instance; }

  // The model texture is wanted this frame: the feature's only switch.
  bool IsUsing = false;

  void SetupRTSize(const glm::ivec2& size);
  // The model camera: vertical field of view in degrees, clip distances and world pose.
  void RenderCamera(float fov, float nearClip, float farClip, const glm::vec3& pos,
                    const glm::quat& rot);
  void Clear();

  using engine::ScriptableRendererFeature::Dispose;
  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  UIDrawModelSetting m_Setting;
  UIDrawModelPass* pass() const { return m_Pass.get(); }

  static void DescribeFields(engine::FieldTable<UIDrawModelFeature>& f) {
    f.Field("m_Setting", &UIDrawModelFeature::m_Setting);
  }
  // Forgets the feature created last (a fresh process has none).
  static void ResetInstance() { s_Instance = nullptr; }

 protected:
  void Dispose(bool disposing) override;

 private:
  static inline UIDrawModelFeature* s_Instance = nullptr;
  std::unique_ptr<UIDrawModelPass> m_Pass;
};
