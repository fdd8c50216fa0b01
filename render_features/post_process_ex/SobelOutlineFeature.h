// A full-screen depth outline drawn with a material made from the shader assigned on the feature
// asset. The game asks for it frame by frame with Use; the next camera that is not an overlay
// camera draws it once and consumes the request. The outline's opacity follows the rendered
// screen height: its alpha scales with (render scale × display height) / 1080, capped at 1.
// The feature created last is instance(); only explicit disposal clears it.
#pragma once

#include <glm/vec4.hpp>

#include <memory>

#include "engine/render/RenderAssets.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/post_process_ex/SobelOutlineData.h"
#include "render_features/post_process_ex/SobelOutlinePass.h"

class SobelOutlineFeature : public engine::ScriptableRendererFeature {
 public:
  SobelOutlineFeature();
  ~SobelOutlineFeature() override;
  using engine::ScriptableRendererFeature::Dispose;

  static SobelOutlineFeature* instance() { return s_Instance; }

  // Asks for the outline in the coming frame with these settings (nothing without a material).
  void Use(const SobelOutlineData& data);

  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  const int PropColor;
  const int PropThickness;
  const int PropDepthMultiplier;
  const int PropDepthBias;
  const int PropDistance;

  std::shared_ptr<engine::Shader> m_Shader;
  engine::RenderPassEvent m_Event = engine::RenderPassEvent::BeforeRendering;
  std::shared_ptr<engine::Material> m_Materal;
  std::unique_ptr<SobelOutlinePass> m_Pass;
  bool m_Used = false;
  glm::vec4 m_OutlineColor{0.0f, 0.0f, 0.0f, 1.0f};

  static void DescribeFields(engine::FieldTable<SobelOutlineFeature>& f) {
    f.Field("m_Shader", &SobelOutlineFeature::m_Shader);
    f.Field("m_Event", &SobelOutlineFeature::m_Event);
  }
  // Forgets the feature created last (a fresh process has none).
  static void ResetInstance() { s_Instance = nullptr; }

 protected:
  void Dispose(bool disposing) override;

 private:
  void AdjustOutlineColorWithHeight(const engine::RenderingData& renderingData);
  bool HasMaterial() const { return m_Materal && m_Materal->IsAlive(); }

  static inline SobelOutlineFeature* s_Instance = nullptr;
};
