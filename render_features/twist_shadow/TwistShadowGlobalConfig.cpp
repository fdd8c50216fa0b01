/*
 * Copies this component's values into the feature's statics; when several components are rendered
 * before the next scheduling, the last one wins.
 */
#include "render_features/twist_shadow/TwistShadowGlobalConfig.h"

#include "render_features/twist_shadow/TwistShadowFeature.h"

void TwistShadowGlobalConfig::OnWillRenderObject() {
  TwistShadowFeature::planeY = planeY;
  TwistShadowFeature::twistShadowColor = twistShadowColor;
  TwistShadowFeature::circleRadius = circleRadius;
  TwistShadowFeature::mode = mode;
  TwistShadowFeature::isOn = true;
}
