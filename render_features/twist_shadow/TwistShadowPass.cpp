/*
 * Publishes the global shader values for one shadow mode and then draws the filtered renderers
 * from the camera's cull results. Planar mode turns the main light's direction into a shear and
 * its inverse, reusing the cached pair while the light stays put. Circle mode never looks at the
 * light or the cache. In both modes the globals are submitted to the context ahead of the draw
 * that depends on them.
 */
#include "render_features/twist_shadow/TwistShadowPass.h"

#include <glm/geometric.hpp>

#include "engine/render/ScriptableRenderContext.h"
#include "render_features/pipeline/PassRecording.h"

using namespace engine;

namespace {
constexpr const char* kSampler = "TwistShadowPass";
}

TwistShadowPass::TwistShadowPass(RenderPassEvent evt, std::int32_t layerMask,
                                 std::shared_ptr<Material> material)
    : s_TwistShadowGlobalPlaneY(Shader::PropertyToID("_TwistShadowGlobalPlaneY")),
      s_TwistShadowColor(Shader::PropertyToID("_TwistShadowColor")),
      s_TwistShadowMatrix(Shader::PropertyToID("_TwistShadowMatrix")),
      s_TwistShadowMatrixInv(Shader::PropertyToID("_TwistShadowMatrixInv")),
      m_FilteringSettings(RenderQueueRange::All(), layerMask, 0xFFFFFFFFu),
      m_Material(std::move(material)) {
  SetRenderPassEvent(evt);
  SetProfilingName(kSampler);
}

glm::vec3 TwistShadowPass::GetMainLightDirection(const RenderingData& renderingData) {
  const LightData& lights = renderingData.lightData;
  const int index = lights.mainLightIndex;
  // An index of -1 or one beyond the list falls through to the up vector, as does a main light
  // that is not directional.
  if (index != -1 && index >= 0 && index < static_cast<int>(lights.visibleLights.size())) {
    const VisibleLight& light = lights.visibleLights[static_cast<size_t>(index)];
    // Column 2 is the light's local z axis in world space, the way its light travels; negating it
    // gives the direction back towards the light.
    if (light.lightType == LightType::Directional) return -glm::vec3(light.localToWorldMatrix[2]);
  }
  return {0.0f, 1.0f, 0.0f};
}

// Indexing a glm matrix selects a column, so d becomes the image of the y axis. With d = (0.6,
// 0.8, 0) the point (1, 2, 3) goes to (1 + 0.6·2, 0.8·2, 3) = (2.2, 1.6, 3).
glm::mat4 TwistShadowPass::GetTwistProjectionMatrix(const glm::vec3& d) {
  glm::mat4 m(1.0f);
  m[1] = glm::vec4(d, 0.0f);
  return m;
}

void TwistShadowPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  RecordInProfilingScope(context, kSampler, [&](CommandBuffer& cmd) {
    const Rgba color = RenderMath::GammaToLinear(twistShadowColor);
    SortingSettings sorting;
    sorting.cameraPosition = cam.worldSpaceCameraPos;
    if (mode != TwistShadowMode::Planar) {
      cmd.SetGlobalVector(s_TwistShadowColor, color);
      // The draw below goes to the context and not into cmd, so the colour has to be submitted
      // first. Clearing cmd keeps the same command from being submitted again with later ones.
      context.ExecuteCommandBuffer(cmd);
      cmd.Clear();
      sorting.criteria = SortingCriteria::CommonTransparent;
      DrawingSettings drawing(m_ShaderTagIdListCircle[0], sorting);
      context.DrawRenderers(renderingData.cullResults, drawing, m_FilteringSettings,
                            &m_RenderStateBlock);
    } else {
      const glm::vec3 d = GetMainLightDirection(renderingData);
      const glm::vec3 moved = d - m_CacheLightDir;
      // Written as a negated "less than" so that a NaN distance also rebuilds. A step of 5e-6
      // along one axis gives 2.5e-11 and keeps the cache; 2e-5 gives 4e-10 and rebuilds. The
      // initial up direction matches the initial identity matrices, so a light straight overhead
      // needs no rebuild.
      if (!(glm::dot(moved, moved) < kCacheThreshold)) {
        // A direction with d.y = 0 makes the shear singular: its inverse is then the zero matrix,
        // never NaN.
        m_CacheTwistShadowMatrix = GetTwistProjectionMatrix(d);
        m_CacheTwistShadowMatrixInv = RenderMath::Inverse(m_CacheTwistShadowMatrix);
        // Updated only on a rebuild, so small movements add up against the last direction used
        // until they cross the threshold.
        m_CacheLightDir = d;
        ++m_MatrixRebuilds;
      }
      cmd.SetGlobalFloat(s_TwistShadowGlobalPlaneY, planeY);
      cmd.SetGlobalVector(s_TwistShadowColor, color);
      cmd.SetGlobalMatrix(s_TwistShadowMatrix, m_CacheTwistShadowMatrix);
      cmd.SetGlobalMatrix(s_TwistShadowMatrixInv, m_CacheTwistShadowMatrixInv);
      context.ExecuteCommandBuffer(cmd);
      cmd.Clear();
      // Without its shadow material the planar draw has nothing to draw with.
      if (m_Material) {
        sorting.criteria = SortingCriteria::CommonOpaque;
        DrawingSettings drawing(m_ShaderTagIdListSkinnedMesh[0], sorting);
        drawing.overrideMaterial = m_Material;
        drawing.overrideMaterialPassIndex = 0;
        context.DrawRenderers(renderingData.cullResults, drawing, m_FilteringSettings,
                              &m_RenderStateBlock);
      }
    }
  });
}
