// Stand-in post-processing shaders of the UI blur (registered by RegisterSampleShaders):
//   "Hidden/PostProcessEX/DualKawaseBlur"  pass 0 down-samples, pass 1 up-samples _MainTex; the
//                                          float "_Offset" (default 0.2) widens the sample pattern
//   "Hidden/PostProcessEX/FullscreenTexture"  copies _MainTex over the whole target
#pragma once

namespace samples {

void RegisterBlurShaders();

}  // namespace samples
