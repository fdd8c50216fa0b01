// The twist shadow feature: characters on its layers get a sheared planar shadow or a circle
// shadow (see TwistShadowPass). It draws only in frames in which something asked for it: a
// TwistShadowGlobalConfig about to be rendered by a camera, or the game code, sets the static
// request isOn with the plane height, colour, radius and mode; the next pass scheduling of a camera
// that is not an overlay camera hands the values to the pass, enqueues it and clears the request.
// The statics are shared by every instance and outlive them.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Fields.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/twist_shadow/TwistShadowPass.h"

class TwistShadowFeature : public engine::ScriptableRendererFeature {
 public:
  static inline float planeY = 0.0f;
  static inline engine::Rgba twistShadowColor{0.0f, 0.0f, 0.0f, 1.0f};
  static inline bool isOn = false;
  // Stored for the game code; no shader value carries it.
  static inline float circleRadius = 1.0f;
  static inline TwistShadowMode mode = TwistShadowMode::Circle;

  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  // Serialized on the feature asset.
  std::int32_t m_Mask = 0;
  engine::RenderPassEvent m_Event = engine::RenderPassEvent::AfterRenderingOpaques;
  std::shared_ptr<engine::Material> m_Material;
  std::unique_ptr<TwistShadowPass> m_Pass;

  static void DescribeFields(engine::FieldTable<TwistShadowFeature>& f) {
    f.Field("m_Mask", &TwistShadowFeature::m_Mask);
    f.Field("m_Event", &TwistShadowFeature::m_Event);
    f.Field("m_Material", &TwistShadowFeature::m_Material);
  }
};
