// Draws a portrait inset into whatever the camera has bound at the pass's event: the request's
// renderers seen by a camera of their own, placed and magnified on the screen, lit from a
// direction derived from the look direction, over an optional background quad. Afterwards the
// camera's own matrices, "_CustomLightDirection", "_WorldSpaceCameraPos" and the full viewport
// are back.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>

#include "engine/render/ScriptableRenderPass.h"
#include "render_features/portrait/CustomCameraData.h"

class RenderPortraitPass : public engine::ScriptableRenderPass {
 public:
  static constexpr int k_DepthPrepassPassID = 4;
  static constexpr int k_ForwardLitPassID = 0;
  static constexpr int k_OutlinePassID = 1;
  static const int shaderWorldSpaceCameraPos;
  static const int _PortraitTexID;
  static const int _CustomLightDirection;

  RenderPortraitPass();

  // The editor rectangle (x, y, width, height) replaces the request's position and scale when
  // isEditor is set.
  void Setup(std::shared_ptr<CustomCameraData> data, const glm::vec3& lightDirectionAngle,
             const glm::vec4& rect, bool isEditor);
  void OnCameraCleanup(engine::CommandBuffer* cmd) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;
  void DrawPortrait(engine::ScriptableRenderContext& context, const CustomCameraData& data,
                    engine::CommandBuffer& cmd, const engine::CameraData& cameraData);

  const std::shared_ptr<CustomCameraData>& Data() const { return m_Datas; }

 private:
  std::shared_ptr<CustomCameraData> m_Datas;
  glm::vec3 m_LightDirectionAngle{0.0f};
  glm::vec4 m_Rect{0.0f};
  bool isEditor = false;
};
