// Renders the scene mirrored about a plane into "_ReflectionMap" at the very start of a camera's
// frame: a 2:1 power-of-two texture (with mips) sized from the camera target, the camera's view
// mirrored about the plane moved 0.01 along its normal, an oblique near plane so nothing below the
// plane is drawn, inverted winding (a mirror turns faces round), culling with the mirrored
// matrices and the reflected layers, an optional dual-Kawase blur, and the camera's own matrices
// back afterwards. The texture is global for the rest of the camera and released at its clean-up.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawingSettings.h"
#include "engine/render/Material.h"
#include "engine/render/ScriptableRenderPass.h"
#include "render_features/pipeline/DualKawaseBlur.h"

class PlanarReflectionPass : public engine::ScriptableRenderPass {
 public:
  static constexpr int k_MaxPyramidSize = 4;
  using Level = DualKawaseBlur::Level;

  // passNames null or empty: "SRPDefaultUnlit", "UniversalForward", "UniversalForwardOnly".
  PlanarReflectionPass(engine::RenderPassEvent evt, engine::RenderQueueRange renderQueueRange,
                       std::int32_t layerMask, const std::vector<std::string>* passNames,
                       std::shared_ptr<engine::Material> blurMaterial);

  void UpdatePlane(const glm::vec3& position, const glm::vec3& normal, std::int32_t layerMask);
  void SetBlurOn(bool isBlurOn) { m_BlurOn = isBlurOn; }
  void UpdateBlur(int blurIterations, float blurOffset);
  void SetBlurMaterial(std::shared_ptr<engine::Material> material) {
    m_BlurMaterial = std::move(material);
  }

  // Texture size relative to the larger camera target side.
  float textureScale = 1.0f;
  const engine::RenderTargetIdentifier& ReflectionMapHandle() const {
    return m_ReflectionMapHandle;
  }

  // The largest power of two not above x (0 for 0).
  static unsigned flp2(unsigned x);
  // Mirror about the stored plane moved by the offset along the stored normal (not normalised).
  glm::mat4 CaculateReflectMatrix() const;
  // Lengyel's oblique near plane: the projection's third row replaced so that its near plane is
  // viewSpacePlane.
  static glm::mat4 CalculateObliqueMatrix(const glm::vec4& viewSpacePlane,
                                          const glm::mat4& projectionMatrix0);
  // The mirrored view and the oblique projection in the device's form for a texture.
  void CaculateMatrix(const engine::RenderingData& renderingData, glm::mat4& viewMat,
                      glm::mat4& projectionMat) const;
  void BlurReflectionMap(const engine::CameraData& cameraData, engine::CommandBuffer& cmd);

  void Configure(engine::CommandBuffer& cmd,
                 const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
  void OnCameraCleanup(engine::CommandBuffer* cmd) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  const engine::RenderTextureDescriptor& TextureDescriptor() const { return m_TextureDescriptor; }
  const engine::FilteringSettings& filteringSettings() const { return m_FilteringSettings; }
  const std::vector<engine::ShaderTagId>& shaderTagIdList() const { return m_ShaderTagIdList; }
  bool blurOn() const { return m_BlurOn; }
  int blurIterations() const { return m_BlurIterations; }
  float blurOffset() const { return m_BlurOffset; }
  const glm::vec3& position() const { return m_Position; }
  const glm::vec3& normal() const { return m_Normal; }

 private:
  engine::FilteringSettings m_FilteringSettings;
  std::vector<engine::ShaderTagId> m_ShaderTagIdList;
  engine::RenderTargetIdentifier m_ReflectionMapHandle;
  engine::RenderTextureDescriptor m_TextureDescriptor;
  bool m_BlurOn = false;
  int m_BlurIterations = 1;
  float m_BlurOffset = 0.0f;
  glm::vec3 m_Position{0.0f};
  glm::vec3 m_Normal{0.0f, 1.0f, 0.0f};
  const float m_Offset = 0.01f;
  std::vector<Level> m_Pyramid;
  std::shared_ptr<engine::Material> m_BlurMaterial;
  engine::RenderStateBlock m_DepthState{engine::RenderStateMask::Depth};
};
