// The character portrait feature: while the game code has set a request (SetData through
// Instance), every base game camera draws the portrait inset in every frame (RenderPortraitPass).
// Instance is the feature created last; disposal keeps it, the feature's destruction clears it.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>

#include "engine/core/Fields.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/portrait/RenderPortraitPass.h"

class RenderPortraitFeature : public engine::ScriptableRendererFeature {
 public:
  ~RenderPortraitFeature() override;

  static inline RenderPortraitFeature* Instance = nullptr;

  // A null request switches the portrait off.
  void SetData(std::shared_ptr<CustomCameraData> data) { m_Data = std::move(data); }

  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  engine::RenderPassEvent m_Event = engine::RenderPassEvent::BeforeRendering;
  std::unique_ptr<RenderPortraitPass> m_Pass;
  std::shared_ptr<CustomCameraData> m_Data;
  // Euler degrees (z, x, y) that turn the reversed look direction into the light direction.
  glm::vec3 lightDirectionAngle{0.0f};
  // Used in place of the request's position and scale when isEditor is set.
  glm::vec4 test{0.0f};
  bool isEditor = false;

  static void DescribeFields(engine::FieldTable<RenderPortraitFeature>& f) {
    f.Field("m_Event", &RenderPortraitFeature::m_Event);
    f.Field("lightDirectionAngle", &RenderPortraitFeature::lightDirectionAngle);
    f.Field("test", &RenderPortraitFeature::test);
    f.Field("isEditor", &RenderPortraitFeature::isEditor);
  }
};
