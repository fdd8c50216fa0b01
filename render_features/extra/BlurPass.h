// The full-screen blur's pass and its settings. A horizontal step ("_Scaler" = 1 / camera target
// width) into the reduced temporary "_TemporaryBuffer", then a vertical step (1 / reduced height)
// back, both with shader pass 0 of the blur material; see BlurFeature for the source by event.
#pragma once

#include <memory>

#include "engine/core/RangeAttribute.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderTargetHandle.h"
#include "engine/render/ScriptableRenderPass.h"

namespace extra {

class PassSettings {
 public:
  engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::AfterRenderingTransparents;
  // Divisor of the temporary texture's sides (editor range 1-4; below 1 counts as 1).
  int downsample = 2;
  // Not read.
  int blurStrength = 5;
  std::shared_ptr<engine::Shader> blurShader;

  static void DescribeFields(engine::FieldTable<PassSettings>& f) {
    f.Field("renderPassEvent", &PassSettings::renderPassEvent);
    f.Field("downsample", &PassSettings::downsample).Attribute<engine::RangeAttribute>(1.0f, 4.0f);
    f.Field("blurStrength", &PassSettings::blurStrength)
        .Attribute<engine::RangeAttribute>(0.0f, 20.0f);
    f.Field("blurShader", &PassSettings::blurShader);
  }
};

class BlurPass : public engine::ScriptableRenderPass {
 public:
  static const int _Scaler;
  static const int temporaryBufferID;
  static const int opaqueColorID;
  static const int sourceTexID;

  // Keeps the feature's settings (shared, not copied); takes their event and shader.
  explicit BlurPass(const PassSettings& settings);

  void OnCameraSetup(engine::CommandBuffer& cmd, engine::RenderingData& renderingData) override;
  void OnCameraCleanup(engine::CommandBuffer* cmd) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  const PassSettings& settings;
  engine::RenderTargetIdentifier colorBuffer;
  engine::RenderTargetIdentifier temporaryBuffer{temporaryBufferID};
  engine::RenderTargetHandle opaqueColorHandle{"_CameraOpaqueTexture"};
  std::shared_ptr<engine::Shader> shader;
  std::shared_ptr<engine::Material> material;
};

}  // namespace extra
