// Draws the twist shadows of the renderers on its layers, in one of two modes. Circle mode draws
// the renderers' own "TwistShadow" shader pass (a blob under each character) in transparent order
// and publishes only the shadow colour. Planar mode publishes the plane height, the colour and a
// shear matrix built from the main light's direction with its inverse, then draws every renderer
// again with the shadow material (its first pass) in opaque order. The shear pair is cached and
// rebuilt only when the light direction moves by 1e-5 or more.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/DrawingSettings.h"
#include "engine/render/Material.h"
#include "engine/render/ScriptableRenderPass.h"

enum class TwistShadowMode : std::int32_t { Planar = 0, Circle = 1 };

class TwistShadowPass : public engine::ScriptableRenderPass {
 public:
  // The squared distance below which a light direction counts as unchanged: the single-precision
  // value nearest 1e-10.
  static constexpr float kCacheThreshold = 9.9999994e-11f;

  TwistShadowPass(engine::RenderPassEvent evt, std::int32_t layerMask,
                  std::shared_ptr<engine::Material> material);

  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  // The direction from the scene towards the frame's main light when it is directional, else up.
  static glm::vec3 GetMainLightDirection(const engine::RenderingData& renderingData);
  // The identity with column 1, rows 0-2, replaced by d: (x, y, z) -> (x + d.x·y, d.y·y, z +
  // d.z·y).
  static glm::mat4 GetTwistProjectionMatrix(const glm::vec3& lightDirection);

  TwistShadowMode mode = TwistShadowMode::Circle;
  float planeY = 0.0f;
  engine::Rgba twistShadowColor{0.5f, 0.5f, 0.5f, 1.0f};

  // The cache (one per pass, shared by every camera) and how often it was rebuilt.
  const glm::vec3& CachedLightDirection() const { return m_CacheLightDir; }
  int MatrixRebuildCount() const { return m_MatrixRebuilds; }
  const engine::FilteringSettings& filteringSettings() const { return m_FilteringSettings; }

 private:
  const int s_TwistShadowGlobalPlaneY;
  const int s_TwistShadowColor;
  const int s_TwistShadowMatrix;
  const int s_TwistShadowMatrixInv;
  std::vector<engine::ShaderTagId> m_ShaderTagIdListSkinnedMesh{"UniversalForward"};
  std::vector<engine::ShaderTagId> m_ShaderTagIdListCircle{"TwistShadow"};
  engine::FilteringSettings m_FilteringSettings;
  engine::RenderStateBlock m_RenderStateBlock{engine::RenderStateMask::Nothing};
  glm::vec3 m_CacheLightDir{0.0f, 1.0f, 0.0f};
  glm::mat4 m_CacheTwistShadowMatrix{1.0f};
  glm::mat4 m_CacheTwistShadowMatrixInv{1.0f};
  std::shared_ptr<engine::Material> m_Material;
  int m_MatrixRebuilds = 0;
};
