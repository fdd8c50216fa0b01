// Stand-in shaders for the sample scene, the demo and tests: C++ programs in place of the game's
// shader content, registered by name in the shader library.
//   "Universal Render Pipeline/Unlit"  tag "SRPDefaultUnlit": _BaseColor × _BaseMap
//   "Universal Render Pipeline/Lit"    tag "UniversalForward": diffuse main light plus ambient,
//                                      scaled by the global "_GlobalDarkPow" (1 when unset)
//   "Sample/ForwardOnly"               tag "UniversalForwardOnly": half-Lambert, flat colour
//   "UI/Default"                       transparent (queue 3000), alpha blended, no depth write
//   "Hidden/SolidColor"                one pass drawing _Color (override materials)
//   "Hidden/Universal Render Pipeline/Blit"  copies _MainTex
//   "Hidden/PostProcess/Resolve"       copies _MainTex (the plain post-processing resolve)
//   "Skybox/Gradient"                  a vertical gradient at the far plane (_SkyTop, _SkyHorizon)
//   the UI blur's shaders: samples/shaders/BlurShaders.h
//   the depth, outline, blur and fog stand-ins: samples/shaders/EffectShaders.h
#pragma once

namespace samples {

void RegisterSampleShaders();

}  // namespace samples
