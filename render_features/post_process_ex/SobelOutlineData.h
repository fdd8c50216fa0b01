// What the game asks of the depth outline for one frame (SobelOutlineFeature::Use).
#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Fields.h"

// Plain values with defaults that SobelOutlineFeature::Use copies: the four floats go straight to
// material properties, while the colour is held back until its alpha has been scaled for a camera.
// DescribeFields lists all five.
struct SobelOutlineData {
  glm::vec4 color{0.0f, 0.0627f, 0.14117f, 0.698f};
  float thickness = 1.0f;
  float depthMultiplier = 2.0f;
  float depthBias = 1.0f;
  float distance = 40.0f;

  static void DescribeFields(engine::FieldTable<SobelOutlineData>& f) {
    f.Field("color", &SobelOutlineData::color);
    f.Field("thickness", &SobelOutlineData::thickness);
    f.Field("depthMultiplier", &SobelOutlineData::depthMultiplier);
    f.Field("depthBias", &SobelOutlineData::depthBias);
    f.Field("distance", &SobelOutlineData::distance);
  }
};
