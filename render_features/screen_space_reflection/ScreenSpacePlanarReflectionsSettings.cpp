/*
 * Binds each setting's name to its member so the engine's field table can reach it. PlaneRotation
 * has no entry, so it keeps its all-zero default until code assigns it.
 */
#include "render_features/screen_space_reflection/ScreenSpacePlanarReflectionsSettings.h"

#include "engine/core/RangeAttribute.h"

using S = ScreenSpacePlanarReflectionsSettings;

void S::DescribeFields(engine::FieldTable<S>& f) {
  f.Field("reflectionCS", &S::reflectionCS);
  f.Field("reflectionShader", &S::reflectionShader);
  f.Field("PlaneLocation", &S::PlaneLocation);
  f.Field("ApplyEdgeStretch", &S::ApplyEdgeStretch);
  f.Field("StretchThreshold", &S::StretchThreshold);
  f.Field("StretchIntensity", &S::StretchIntensity);
  f.Field("ApplyBlur", &S::ApplyBlur);
  f.Field("RenderReflectiveLayer", &S::RenderReflectiveLayer);
  f.Field("ReflectiveSurfaceLayer", &S::ReflectiveSurfaceLayer);
  f.Field("StencilOptimization", &S::StencilOptimization);
  // The upper bound, 255, is the largest value an 8-bit stencil can hold and is also the default.
  f.Field("StencilValue", &S::StencilValue).Attribute<engine::RangeAttribute>(1.0f, 255.0f);
  f.Field("EnqueuedStencilPass", &S::EnqueuedStencilPass);
}
