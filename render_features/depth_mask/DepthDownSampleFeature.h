// Makes a half-resolution copy of the camera depth texture before the transparent objects of each
// base camera and publishes it as "_CameraDepthTextureScaled". It runs while a depth-copy shader
// is assigned; the material made from it belongs to the feature (destroyed at disposal, made
// again on the next use). The camera depth texture must exist by then: the renderer makes it at
// event 440 when the camera asks for a depth texture.
#pragma once

#include <memory>

#include "engine/render/RenderAssets.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/depth_mask/DepthDownSamplePass.h"

class DepthDownSampleFeature : public engine::ScriptableRendererFeature {
 public:
  using engine::ScriptableRendererFeature::Dispose;
  void Create() override {}
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  std::unique_ptr<DepthDownSamplePass> m_DepthDownSamplePass;
  std::shared_ptr<engine::Material> m_DepthDownSampleMaterial;
  std::shared_ptr<engine::Shader> m_DepthDownSamplePS;

  static void DescribeFields(engine::FieldTable<DepthDownSampleFeature>& f) {
    f.Field("m_DepthDownSamplePS", &DepthDownSampleFeature::m_DepthDownSamplePS);
  }

 protected:
  void Dispose(bool disposing) override;
};
