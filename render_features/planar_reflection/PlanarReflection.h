// The planar reflection feature: a reflecting surface's PlanarReflectionToggle switches the
// reflection on for each camera about to draw it and hands over the plane, the reflected layers,
// the texture scale and the blur values; the next pass scheduling of a camera that is not an
// overlay camera enqueues the pass (PlanarReflectionPass) and clears the request. The blur uses
// the dual-Kawase shader "Hidden/PostProcessEX/DualKawaseBlur"; without it the reflection is
// published unblurred. s_Instance is the feature created last, cleared by the disposal of any
// feature (by a destruction only when it is the destroyed one).
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/planar_reflection/PlanarReflectionPass.h"

class PlanarReflection : public engine::ScriptableRendererFeature {
 public:
  ~PlanarReflection() override;

  static inline PlanarReflection* s_Instance = nullptr;

  // Shader pass tags drawn into the reflection; none or empty: the three defaults.
  std::vector<std::string> passNames;
  std::unique_ptr<PlanarReflectionPass> pass;
  bool m_On = false;
  std::shared_ptr<engine::Shader> m_BlurShader;
  std::shared_ptr<engine::Material> m_BlurMaterial;

  // The setters that reach the pass do nothing while there is no pass.
  void SetOn(bool on) { m_On = on; }
  void SetTextureScale(float scale);
  void UpdatePlane(const glm::vec3& position, const glm::vec3& normal, std::int32_t layerMask);
  void SetBlurOn(bool isBlurOn);
  void UpdateBlur(int blurIterations, float blurOffset);

  using engine::ScriptableRendererFeature::Dispose;
  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  static void DescribeFields(engine::FieldTable<PlanarReflection>& f) {
    f.Field("passNames", &PlanarReflection::passNames);
  }

 protected:
  void Dispose(bool disposing) override;
};
