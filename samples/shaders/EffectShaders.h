// Stand-in shaders for the depth, outline, blur and fog features (registered with the sample
// shaders):
//   "Hidden/DepthDownSample"  writes depth only: "_CameraDepthAttachment" at the pixel's uv, the
//                             uv's v and the clip y flipped by "_ScaleBiasRt" (x, y: v scale and
//                             bias; z: clip y scale)
//   "Hidden/SobelOutline"     a procedural full-screen quad: a Sobel filter on the eye depth of
//                             "_CameraDepthTexture" (offsets of _OutlineThickness texels, scaled by
//                             _OutlineDepthMultiplier, raised to _OutlineDepthBias, nothing beyond
//                             _OutlineDistance) mixes _OutlineColor over "_CameraOpaqueTexture"
//   "Hidden/FullscreenBlur"   pass 0: a 9-tap Gaussian of _MainTex along the global "_Scaler" step
//   "Hidden/HeightFog"        full-screen quad whose normals are the camera's far-corner rays: the
//                             world position from "_CameraDepthTexture" gives a height and distance
//                             fog of _FogColor (_FogDensity, _FogHeight, _FogFalloff), blended
//   "Sample/FullscreenTint"   a full-screen vignette of _Color, blended
#pragma once

#include "engine/render/Shader.h"

namespace samples {

void RegisterEffectShaders();

// The character shader's passes for the mask and post-process features ("Sample/Character",
// FeatureShaders.h, adds them after its own): "BeforeCharacterMask" writes nothing;
// "CharacterMask" draws _MaskColor where the character is hidden (depth Greater, blended);
// "BeforePostProcess" adds a rim of _RimColor.
void AddCharacterEffectPasses(engine::Shader& s);

}  // namespace samples
