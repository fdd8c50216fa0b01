// Copies the camera colour at half size (no depth) into the named temporary dstTexture, which is
// also bound as the global texture of that name for the later shaders of the camera's frame. The
// pass leaves the texture taken: it lives until the end of the camera's rendering, where the pool
// releases it.
#pragma once

#include "engine/render/ScriptableRenderPass.h"

class DownSampleCopyColorPass : public engine::ScriptableRenderPass {
 public:
  DownSampleCopyColorPass(engine::RenderPassEvent evt, int textureId);

  void Configure(engine::CommandBuffer& cmd,
                 const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  int dstTexture;
};
