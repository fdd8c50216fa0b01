// Copies the camera depth texture at half resolution into the camera's temporary
// "_CameraDepthTextureScaled" by drawing the pipeline's full-screen mesh with a depth-copy
// material, and publishes it as that global texture for the later passes. The half-size texture
// lives from the camera's set-up to its clean-up.
#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/RenderTargetHandle.h"
#include "engine/render/ScriptableRenderPass.h"

class DepthDownSamplePass : public engine::ScriptableRenderPass {
 public:
  static constexpr const char* propCameraDepthTextureScaled = "_CameraDepthTextureScaled";
  static constexpr const char* propScaleBiasRt = "_ScaleBiasRt";
  static int IDScaleBiasRt();
  static int IDCameraDepthTextureScaled();

  explicit DepthDownSamplePass(engine::RenderPassEvent evt);

  // The material that copies depth (from "_CameraDepthAttachment", scaled by "_ScaleBiasRt").
  void Setup(std::shared_ptr<engine::Material> material);

  const engine::RenderTargetHandle& DepthDownSampleHandle() const {
    return m_DepthDownSampleHandle;
  }
  void SetDepthDownSampleHandle(const engine::RenderTargetHandle& handle) {
    m_DepthDownSampleHandle = handle;
  }

  void OnCameraSetup(engine::CommandBuffer& cmd, engine::RenderingData& renderingData) override;
  void OnCameraCleanup(engine::CommandBuffer* cmd) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

 private:
  static constexpr const char* PropCameraDepthTexture = "_CameraDepthTexture";

  std::shared_ptr<engine::Material> m_CopyDepthMaterial;
  engine::RenderTargetHandle m_CameraDepthTextureHandle{PropCameraDepthTexture};
  engine::RenderTargetHandle m_DepthDownSampleHandle{propCameraDepthTextureScaled};
};
