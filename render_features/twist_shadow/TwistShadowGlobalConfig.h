// Scene component that asks for the twist shadow: each time a camera is about to render its
// object it hands its plane height, colour, radius and mode to the feature's statics and sets the
// request. It works the same in the editor and in play.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/RenderMath.h"
#include "render_features/twist_shadow/TwistShadowPass.h"

class TwistShadowGlobalConfig : public engine::Behaviour {
 public:
  bool ExecuteAlways() const override { return true; }
  void OnWillRenderObject() override;

  float planeY = 0.05f;
  engine::Rgba twistShadowColor{0.0f, 0.0f, 0.0f, 0.5f};
  float circleRadius = 1.0f;
  TwistShadowMode mode = TwistShadowMode::Circle;

  static void DescribeFields(engine::FieldTable<TwistShadowGlobalConfig>& f) {
    f.Field("planeY", &TwistShadowGlobalConfig::planeY);
    f.Field("twistShadowColor", &TwistShadowGlobalConfig::twistShadowColor);
    f.Field("circleRadius", &TwistShadowGlobalConfig::circleRadius);
    f.Field("mode", &TwistShadowGlobalConfig::mode);
  }
};
