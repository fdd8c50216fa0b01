// Settings of the screen-space planar reflection: the compute shader with its three kernels, the
// shader that must be assigned beside it, the plane, and the edge-stretch values handed to the
// kernels. The stencil and reflective-layer values are kept for the game's content; nothing here
// reads them.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

#include "engine/core/Fields.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/render/Shader.h"

struct ScreenSpacePlanarReflectionsSettings {
  std::shared_ptr<engine::ComputeShader> reflectionCS;
  std::shared_ptr<engine::Shader> reflectionShader;
  // Set by code only. The plane's normal is this rotation applied to up; the all-zero default
  // leaves up unchanged.
  glm::quat PlaneRotation{0.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 PlaneLocation{0.0f};
  bool ApplyEdgeStretch = true;
  float StretchThreshold = 0.95f;
  float StretchIntensity = 1.0f;
  bool ApplyBlur = true;
  bool RenderReflectiveLayer = true;
  std::int32_t ReflectiveSurfaceLayer = 0;
  bool StencilOptimization = true;
  int StencilValue = 255;
  bool EnqueuedStencilPass = false;

  bool needsStencilPass() const { return StencilOptimization && ReflectiveSurfaceLayer != 0; }
  bool needsRenderReflective() const {
    return RenderReflectiveLayer && ReflectiveSurfaceLayer != 0;
  }

  static void DescribeFields(engine::FieldTable<ScreenSpacePlanarReflectionsSettings>& f);
};
