// How a DrawRenderers call chooses and draws renderers: filtering (render-queue range, object
// layers, rendering layers), drawing (shader pass tags in order, sorting, an override material and
// its pass, main light index), and a render-state block that overrides depth and stencil.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Shader.h"

namespace engine {

class Material;

struct FilteringSettings {
  RenderQueueRange renderQueueRange = RenderQueueRange::All();
  std::int32_t layerMask = -1;
  std::uint32_t renderingLayerMask = 0xFFFFFFFFu;
  bool excludeMotionVectorObjects = false;

  FilteringSettings() = default;
  FilteringSettings(RenderQueueRange range, std::int32_t layers = -1,
                    std::uint32_t renderingLayers = 0xFFFFFFFFu)
      : renderQueueRange(range), layerMask(layers), renderingLayerMask(renderingLayers) {}
};

struct SortingSettings {
  SortingCriteria criteria = SortingCriteria::None;
  glm::vec3 cameraPosition{0.0f};
  glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};
};

// Bits of a render-state block's mask.
enum class RenderStateMask : std::int32_t {
  Nothing = 0,
  Blend = 1,
  Raster = 2,
  Depth = 4,
  Stencil = 8,
  Everything = 15
};

struct RenderStateBlock {
  std::int32_t mask = 0;  // RenderStateMask bits
  DepthState depthState;
  StencilState stencilState;
  int stencilReference = 0;

  RenderStateBlock() = default;
  explicit RenderStateBlock(RenderStateMask m) : mask(static_cast<std::int32_t>(m)) {}
  bool Has(RenderStateMask bit) const { return (mask & static_cast<std::int32_t>(bit)) != 0; }
};

// The pipeline's stencil settings record of a renderer asset (an override switch and its values).
struct StencilStateData {
  bool overrideStencilState = false;
  int stencilReference = 0;
  CompareFunction stencilCompareFunction = CompareFunction::Always;
  StencilOp passOperation = StencilOp::Keep;
  StencilOp failOperation = StencilOp::Keep;
  StencilOp zFailOperation = StencilOp::Keep;

  static void DescribeFields(FieldTable<StencilStateData>& f) {
    f.Field("overrideStencilState", &StencilStateData::overrideStencilState);
    f.Field("stencilReference", &StencilStateData::stencilReference);
    f.Field("stencilCompareFunction", &StencilStateData::stencilCompareFunction);
    f.Field("passOperation", &StencilStateData::passOperation);
    f.Field("failOperation", &StencilStateData::failOperation);
    f.Field("zFailOperation", &StencilStateData::zFailOperation);
  }
};

// Per-object data asked of the renderer (bits; light probes 1, light data 16, ...).
enum class PerObjectData : std::int32_t { None = 0, LightProbe = 1, LightData = 16 };

class DrawingSettings {
 public:
  static constexpr int kMaxShaderPasses = 16;

  DrawingSettings() = default;
  DrawingSettings(ShaderTagId firstPass, SortingSettings sorting)
      : sortingSettings(sorting), m_Passes{std::move(firstPass)} {}
  // Pass i of the list as shader pass i (an empty list gives one unnamed pass).
  DrawingSettings(const std::vector<ShaderTagId>& passes, SortingSettings sorting);

  // Index beyond the current count grows the list (up to 16).
  void SetShaderPassName(int index, ShaderTagId tag);
  const ShaderTagId* GetShaderPassName(int index) const;
  const std::vector<ShaderTagId>& ShaderPassNames() const { return m_Passes; }

  SortingSettings sortingSettings;
  std::shared_ptr<Material> overrideMaterial;
  int overrideMaterialPassIndex = 0;
  int mainLightIndex = -1;
  PerObjectData perObjectData = PerObjectData::None;
  bool enableInstancing = true;
  bool enableDynamicBatching = false;

 private:
  std::vector<ShaderTagId> m_Passes;
};

}  // namespace engine
