// The capture pass: clears its texture to (0, 0, 0, 1) and draws the camera's visible transparent
// renderers of a layer mask into it, sorted as transparent objects plus canvas order, with the
// three standard pass tags. Colour only; depth is not stored.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/DrawingSettings.h"
#include "engine/render/ScriptableRenderPass.h"
#include "engine/render/Texture.h"

class UICaptureDrawPass : public engine::ScriptableRenderPass {
 public:
  UICaptureDrawPass(engine::RenderPassEvent evt, std::int32_t layerMask);

  void SetRenderTexture(engine::RenderTexture* texture) { m_RTColor = texture; }
  engine::RenderTexture* renderTexture() const { return m_RTColor.Get(); }
  const engine::FilteringSettings& filteringSettings() const { return m_FilteringSettings; }

  void Configure(engine::CommandBuffer& cmd,
                 const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

 private:
  engine::FilteringSettings m_FilteringSettings;
  std::vector<engine::ShaderTagId> m_ShaderTagIdList;
  engine::Ref<engine::RenderTexture> m_RTColor;
};
