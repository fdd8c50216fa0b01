// Draws models with a camera of their own into the UI model texture: on a base camera it takes the
// texture (kept through the camera's stack), clears it to transparent black with depth, draws the
// base camera's culled renderers through the model camera with fog off and a white light from the
// front, then puts the fog keyword, the main-light globals and the camera's matrices back. Overlay
// cameras draw nothing here and leave their targets alone; the camera that resolves the stack
// releases the texture. Marked cross-stack, so it runs while the scene is skipped under a
// full-screen UI.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/DrawingSettings.h"
#include "engine/render/ScriptableRenderPass.h"

class UIDrawModelPass : public engine::ScriptableRenderPass {
 public:
  explicit UIDrawModelPass(engine::RenderPassEvent evt);

  void SetupRenderParams(engine::RenderQueueRange renderQueueRange, std::int32_t layerMask,
                         std::uint32_t renderingLayerMask,
                         const std::vector<std::string>* shaderTags);
  void SetupRT(const std::string& rtName, const glm::ivec2& rtSize);
  void SetupRTSize(const glm::ivec2& rtSize) { m_RTSize = rtSize; }
  void SetupCamera(float fov, float nearClip, float farClip, const glm::vec3& pos,
                   const glm::quat& rot);
  // Holds nothing, so there is nothing to clear.
  void Clear() {}

  // Takes the model texture under nameID (m_RTSize, 24-bit depth, bilinear, 8-bit colour, kept
  // through the stack); returns false.
  bool EnsureRenderTarget(engine::CommandBuffer& cmd, int nameID);
  // Records turning "GLOBAL_CUSTOM_FOG" off when it is on globally; returns whether it was on.
  bool TryDisableFog(engine::CommandBuffer& cmd);
  void RestoreFog(engine::CommandBuffer& cmd, bool enabled);
  void OverriderMainlightInfo(engine::CommandBuffer& cmd);
  void RestoreMainLightInfo(engine::CommandBuffer& cmd, const engine::LightData& lightData,
                            const engine::CameraData& cameraData);

  // The model texture on a base camera (with a texture side above 0), else the camera's targets.
  // Set when the pass is scheduled for a camera, so that the renderer plans the camera's
  // bindings with it, and again at the configure step.
  void ConfigureTargetForCamera();

  void FrameCleanup(engine::CommandBuffer* cmd) override;
  void Configure(engine::CommandBuffer& cmd,
                 const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  // The camera now rendering resolves its stack's final target / is a base camera.
  bool isStackCamera = false;
  bool isBaseCamera = true;

  const engine::RenderTargetIdentifier& RTHandle() const { return m_RTHandle; }
  const glm::ivec2& RTSize() const { return m_RTSize; }
  const engine::FilteringSettings& filteringSettings() const { return m_FilteringSettings; }
  const std::vector<engine::ShaderTagId>& shaderTagIdList() const { return m_ShaderTagIdList; }

 private:
  engine::RenderTargetIdentifier m_RTHandle;
  glm::ivec2 m_RTSize{512, 512};
  // Published as "_MainLightLayerMask" during the draw; nothing sets it, so it is 0.
  std::int32_t m_LayerMask = 0;
  engine::FilteringSettings m_FilteringSettings;
  std::vector<engine::ShaderTagId> m_ShaderTagIdList;
  float m_CameraFOV = 60.0f;
  float m_CameraNear = 0.3f;
  float m_CameraFar = 1000.0f;
  glm::vec3 m_CameraPos{0.0f};
  glm::quat m_CameraRot{1.0f, 0.0f, 0.0f, 0.0f};
  int m_PropWorldSpaceCameraPos;
  int m_PropMainLightPosition;
  int m_PropMainLightColor;
  int m_PropMainLightLayerMask;
  std::string customFogKeyword = "GLOBAL_CUSTOM_FOG";
};
