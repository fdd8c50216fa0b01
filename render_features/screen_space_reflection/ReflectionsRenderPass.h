// The screen-space reflection's pass: at configure it takes the half-size random-write texture and
// sizes the thread groups (32 x 32 pixels each); at execution it clears the shared buffer, runs the
// main kernel with the plane and the camera's matrices, waits on a fence, runs the reflection
// kernel into the texture and publishes it. Without a compute shader or shader it does nothing.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <memory>

#include "engine/render/ComputeShader.h"
#include "engine/render/Material.h"
#include "engine/render/ScriptableRenderPass.h"
#include "render_features/screen_space_reflection/ScreenSpacePlanarReflectionsFeature.h"

class ScreenSpacePlanarReflectionsFeature::ReflectionsRenderPass
    : public engine::ScriptableRenderPass {
 public:
  // The settings are the feature's, shared.
  explicit ReflectionsRenderPass(ScreenSpacePlanarReflectionsSettings& settings);

  void FrameCleanup(engine::CommandBuffer* cmd) override;
  void Configure(engine::CommandBuffer& cmd,
                 const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  // The feature's buffer (not owned).
  engine::ComputeBuffer* metalBuffer = nullptr;

  const glm::ivec2& Size() const { return m_Size; }
  const glm::ivec2& ThreadSize() const { return m_ThreadSize; }
  const engine::RenderTextureDescriptor& Descriptor() const { return m_RenderTextureDescriptor; }
  const std::shared_ptr<engine::Material>& ReflectionMaterial() const {
    return m_ReflectionMaterial;
  }
  std::array<int, 3> Kernels() const { return {m_ClearKernal, m_RenderKernal, m_ReflectionPass}; }

 private:
  void AdoptComputeShader(std::shared_ptr<engine::ComputeShader> shader);

  ScreenSpacePlanarReflectionsSettings& m_Settings;
  int m_ScreenSpacePlanarReflection;
  engine::RenderTextureDescriptor m_RenderTextureDescriptor;
  glm::ivec2 m_Size{512, 512};
  glm::ivec2 m_ThreadSize{1, 1};
  std::shared_ptr<engine::ComputeShader> m_ReflectionShaderCS;
  std::shared_ptr<engine::Shader> m_ReflectionShader;
  std::shared_ptr<engine::Material> m_ReflectionMaterial;
  int m_ClearKernal = 0;
  int m_RenderKernal = 0;
  int m_ReflectionPass = 0;
  int m_Result, m_ResultSize, m_ReflectionTex, m_InverseViewProjection, m_ViewProjection,
      m_ReflectionDataId;
  glm::mat4 m_InvVP{1.0f};
  glm::mat4 m_VP{1.0f};
  std::array<glm::vec4, 3> m_ReflectionData{};
};
