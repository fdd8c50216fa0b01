// The blurred-background service for the renderer: users (the game code) register with Use and
// Release, mark the blur stale with SetDirty and say with SetFullScreen that a full-screen UI hides
// the scene. For every game camera the feature publishes that state in the frame fields; the
// forward renderer then blurs the scene once into its cached texture, lays it under the UI and
// skips the scene while the cache is clean. An overlay camera clears the dirty flag after writing
// its fields. It enqueues no pass of its own. Statics are main-thread only and live for the
// process; creating a feature resets the usage count and the flags.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "engine/render/Texture.h"
#include "render_features/render_objects/RenderObjectsExPass.h"
#include "render_features/render_objects/RenderObjectsSettings.h"

namespace RendererFeatures::UIRender {

struct UIBlurSettings {
  float blurRadius = 0.2f;
  int maxBlurCount = 1;

  static void DescribeFields(engine::FieldTable<UIBlurSettings>& f) {
    f.Field("blurRadius", &UIBlurSettings::blurRadius);
    f.Field("maxBlurCount", &UIBlurSettings::maxBlurCount);
  }
};

class UIRenderFeature : public engine::ScriptableRendererFeature {
 public:
  ~UIRenderFeature() override;

  // The feature created last (kept when it is disposed; cleared when it is destroyed).
  static UIRenderFeature* instance() { return s_Instance; }

  // A new user: the first one (count 0 or less) marks the blur dirty.
  static void Use();
  static void Release();
  // Forgets every user; the flags stay.
  static void Clear();
  static void SetDirty();
  static bool IsReady() { return !s_IsDirty; }
  static void SetFullScreen(bool value) { s_IsFullScreen = value; }
  static bool IsFullScreen() { return s_IsFullScreen; }

  static int Usage() { return s_Usage; }
  static bool IsDirty() { return s_IsDirty; }
  static bool IsReadyFlag() { return s_IsReady; }
  static const std::string s_UIBlurRTName;
  static int BlurOffsetId();

  // A render-objects pass built from these settings exactly as the render-objects feature builds
  // its own, with this feature's name as the profiler tag.
  std::unique_ptr<RenderObjectsExPass> CreateObjectRenderPass(RenderObjectsSettings& settings);

  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  RenderObjectsSettings underBlurUISettings;
  RenderObjectsSettings overBlurUISettings;
  UIBlurSettings blurSettings;

  static void DescribeFields(engine::FieldTable<UIRenderFeature>& f);
  // Forgets the feature created last (a fresh process has none).
  static void ResetInstance() { s_Instance = nullptr; }

 private:
  // Declared with the feature and never set or used.
  std::shared_ptr<engine::Material> m_BlitMaterial;
  std::shared_ptr<engine::Material> m_BlurMaterial;
  std::shared_ptr<engine::Shader> m_BlurShader;
  std::shared_ptr<engine::Shader> m_BlitShader;
  engine::RenderTexture* m_BlurRT = nullptr;
  engine::ScriptableRenderPass* m_BlurPass = nullptr;

  static inline UIRenderFeature* s_Instance = nullptr;
  static inline int s_Usage = 0;
  static inline bool s_IsDirty = true;
  static inline bool s_IsReady = false;  // cleared by SetDirty; nothing reads it
  static inline bool s_IsFullScreen = false;
};

}  // namespace RendererFeatures::UIRender
