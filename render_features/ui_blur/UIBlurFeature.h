// A blurred-background feature that blurs by itself: while it has users, every overlay game camera
// blurs what the screen holds at event 498 into the feature's full-size texture "_UIBlurTexture"
// (8-bit sRGB RGBA, made at the first game camera with users, kept until disposal) when the blur is
// dirty, and enqueues a background-copy pass at 499. That copy pass is given no texture and no
// target, so it draws nothing. Statics as UIRenderFeature's, but creation does not reset them and
// IsReady turns true once an overlay game camera scheduled the passes.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "engine/render/Texture.h"
#include "render_features/pipeline/DrawBGPass.h"
#include "render_features/ui_blur/BlurPass.h"

namespace RendererFeatures::UIBlur {

class UIBlurFeature : public engine::ScriptableRendererFeature {
 public:
  ~UIBlurFeature() override;
  using engine::ScriptableRendererFeature::Dispose;

  // The feature created last (kept when it is disposed; cleared when it is destroyed).
  static UIBlurFeature* instance() { return s_Instance; }
  static void Use();
  static void Release();
  static void Clear();
  static void SetDirty();
  static bool IsReady() { return s_IsReady; }

  static int Usage() { return s_Usage; }
  static bool IsDirty() { return s_IsDirty; }
  static const std::string s_UIBlurRTName;
  static int BlurOffsetId();

  static engine::RenderTextureDescriptor GetCompatibleDescriptor(
      engine::RenderTextureDescriptor desc, int width, int height,
      engine::RenderTextureFormat format, int depthBufferBits = 0) {
    return BlurPass::GetCompatibleDescriptor(desc, width, height, format, depthBufferBits);
  }

  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  engine::RenderTexture* BlurRT() const { return m_BlurRT.get(); }
  const std::shared_ptr<engine::Material>& BlurMaterial() const { return m_BlurMaterial; }
  const std::shared_ptr<engine::Material>& BlitMaterial() const { return m_BlitMaterial; }
  BlurPass* GetBlurPass() const { return m_BlurPass.get(); }
  DrawBGPass* GetDrawBGPass() const { return m_DrawBGPass.get(); }

  float m_BlurRadius = 0.2f;
  // Pyramid levels; 0 or less switches the blur off.
  int m_MaxBlurCount = 3;

  static void DescribeFields(engine::FieldTable<UIBlurFeature>& f);
  // Forgets the feature created last (a fresh process has none).
  static void ResetInstance() { s_Instance = nullptr; }

 protected:
  void Dispose(bool disposing) override;

 private:
  void CreateRT(const std::string& name, const engine::RenderingData& renderingData);

  std::shared_ptr<engine::Material> m_BlitMaterial;
  std::shared_ptr<engine::Material> m_BlurMaterial;
  std::shared_ptr<engine::Shader> m_BlurShader;
  std::shared_ptr<engine::Shader> m_BlitShader;
  std::unique_ptr<engine::RenderTexture> m_BlurRT;
  std::unique_ptr<BlurPass> m_BlurPass;
  std::unique_ptr<DrawBGPass> m_DrawBGPass;

  static inline UIBlurFeature* s_Instance = nullptr;
  static inline int s_Usage = 0;
  static inline bool s_IsDirty = true;
  static inline bool s_IsReady = false;
  static inline int s_BlurCount = 0;  // not used
};

}  // namespace RendererFeatures::UIBlur
