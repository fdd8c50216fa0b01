// The pipeline's profiling ids, whose names are the profiling scopes of the renderer's own passes.
// DrawBluredUI and DrawUI follow the transparent objects; the ids after them are two higher than
// the pipeline's own.
#pragma once

#include <cstdint>
#include <string>

enum class ProfileId : std::int32_t {
  UniversalRenderTotal = 0,
  UpdateVolumeFramework = 1,
  RenderCameraStack = 2,
  AdditionalLightsShadow = 3,
  ColorGradingLUT = 4,
  CopyColor = 5,
  CopyDepth = 6,
  DepthNormalPrepass = 7,
  DepthPrepass = 8,
  DrawOpaqueObjects = 9,
  DrawTransparentObjects = 10,
  DrawBluredUI = 11,
  DrawUI = 12,
  RenderObjects = 13,
};

// The id's name ("DrawBluredUI"), the profiling scope of the pass it names.
std::string ProfileIdName(ProfileId id);
