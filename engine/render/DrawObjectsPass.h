// Draws the culled renderers of a queue range and layer mask with the standard pass tags
// ("SRPDefaultUnlit", "UniversalForward", "UniversalForwardOnly"), sorted for opaque or
// transparent objects. The renderers' opaque and transparent passes are two of these.
#pragma once

#include <string>
#include <vector>

#include "engine/render/DrawingSettings.h"
#include "engine/render/ScriptableRenderPass.h"

namespace engine {

class DrawObjectsPass : public ScriptableRenderPass {
 public:
  DrawObjectsPass(std::string profilerTag, bool opaque, RenderPassEvent evt, RenderQueueRange range,
                  std::int32_t layerMask);

  void SetLayerMask(std::int32_t mask) { m_Filtering.layerMask = mask; }
  void SetStencilState(const StencilState& state, int reference);
  void Execute(ScriptableRenderContext& context, RenderingData& renderingData) override;

  static std::vector<ShaderTagId> DefaultShaderTags();

 private:
  bool m_IsOpaque;
  FilteringSettings m_Filtering;
  RenderStateBlock m_RenderState;
  std::vector<ShaderTagId> m_ShaderTags;
};

}  // namespace engine
