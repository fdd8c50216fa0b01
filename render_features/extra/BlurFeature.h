// A separable two-step blur of the camera image at reduced resolution, placed by the renderer
// asset. Before event 500 it blurs the opaque colour copy "_CameraOpaqueTexture" in place (which
// it does not ask for: the camera or another pass must) and copies it over the camera colour;
// from 500 on it blurs the camera colour directly.
#pragma once

#include <memory>

#include "engine/render/RenderAssets.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/extra/BlurPass.h"

namespace extra {

class BlurFeature : public engine::ScriptableRendererFeature {
 public:
  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  PassSettings passSettings;
  std::unique_ptr<BlurPass> pass;

  static void DescribeFields(engine::FieldTable<BlurFeature>& f) {
    f.Field("passSettings", &BlurFeature::passSettings);
  }
};

}  // namespace extra
