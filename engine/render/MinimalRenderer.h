// The render layer's own small renderer, for its tests and as the simplest renderer asset type
// ("MinimalRenderer"): the features' passes, then opaque and transparent objects, drawn straight
// into the camera's target.
#pragma once

#include <memory>

#include "engine/render/DrawObjectsPass.h"
#include "engine/render/ScriptableRenderer.h"

namespace engine {

class MinimalRenderer final : public ScriptableRenderer {
 public:
  explicit MinimalRenderer(std::vector<std::unique_ptr<ScriptableRendererFeature>> features);
  void Setup(ScriptableRenderContext& context, RenderingData& renderingData) override;

  // Registers the type name with RendererTypes (once per process).
  static void Register();

 private:
  DrawObjectsPass m_Opaque;
  DrawObjectsPass m_Transparent;
};

}  // namespace engine
