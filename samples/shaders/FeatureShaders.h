// Stand-in shaders for the game's characters and the render features' content (registered by
// RegisterSampleShaders):
//   "Sample/Character"            pass 0 "UniversalForward" toon lighting from
//   _CustomLightDirection
//                                 (when its w is 1) or the main light; pass 1 "SRPDefaultUnlit"
//                                 outline; pass 2 "TwistShadow" a soft blob on the twist-shadow
//                                 plane; pass 3 "ShadowCaster" and pass 4 "DepthOnly" (depth only);
//                                 passes 5 to 7 for the mask and post-process features
//                                 (EffectShaders.h)
//   "Sample/TwistShadowPlanar"    the planar twist-shadow material: the mesh sheared along the
//                                 light onto the plane ("_TwistShadowMatrix", its inverse,
//                                 "_TwistShadowGlobalPlaneY"), drawn once per pixel in
//                                 "_TwistShadowColor"
//   "Sample/PortraitBackground"   a procedural quad (vertex ids 0-3) around the point where the
//                                 portrait camera's axis lands, a vertical gradient
//   "Sample/PlanarReflectionSurface"  lit surface mixed with "_ReflectionMap" at its screen
//   position "Sample/SSPRSurface"          transparent surface mixed with
//                                 "_ScreenSpacePlanarReflectionTexture" where it holds a reflection
//   "Sample/UIModelImage"         UI quad showing "_UIDrawModelTexture"
// and the compute shader "Sample/ScreenSpacePlanarReflection" with the kernels "CSClear",
// "CSMain" and "CSReflectionPass" (32 x 32 threads a group): the frame's depth
// ("_CameraDepthTexture") is turned back into world positions, those above the plane are mirrored
// and projected again, each mirrored pixel keeps the source pixel nearest the plane (an atomic
// minimum over the source's row and column) and the reflection pass copies the opaque colour
// ("_CameraOpaqueTexture") of that source into "ReflectionTex", transparent where nothing lands.
#pragma once

namespace samples {

void RegisterFeatureShaders();

}  // namespace samples
