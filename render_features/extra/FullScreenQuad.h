// Draws one material over the whole screen at its event: the pipeline's full-screen mesh with
// identity view and projection (all the material's passes), the camera's matrices restored after.
// Nothing is enqueued without a material.
#pragma once

#include <memory>
#include <string>

#include "engine/render/RenderAssets.h"
#include "engine/render/ScriptableRenderPass.h"
#include "engine/render/ScriptableRendererFeature.h"

namespace extra {

struct FullScreenQuadSettings {
  engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::BeforeRendering;
  std::shared_ptr<engine::Material> material;
  static void DescribeFields(engine::FieldTable<FullScreenQuadSettings>& f) {
    f.Field("renderPassEvent", &FullScreenQuadSettings::renderPassEvent);
    f.Field("material", &FullScreenQuadSettings::material);
  }
};

class FullScreenQuadPass : public engine::ScriptableRenderPass {
 public:
  explicit FullScreenQuadPass(const FullScreenQuadSettings& settings);
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  const std::string m_ProfilerTag = "DrawFullScreenPass";
  // A copy of the feature's settings, taken at creation.
  FullScreenQuadSettings m_Settings;
};

class FullScreenQuad : public engine::ScriptableRendererFeature {
 public:
  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  FullScreenQuadSettings m_Settings;
  std::unique_ptr<FullScreenQuadPass> m_RenderQuadPass;

  static void DescribeFields(engine::FieldTable<FullScreenQuad>& f) {
    f.Field("m_Settings", &FullScreenQuad::m_Settings);
  }
};

}  // namespace extra
