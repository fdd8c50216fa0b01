/*
 * Blurs the camera colour into a texture supplied by the caller, once per dirty mark. Setup hands
 * over the texture and material, and SetDirty lowers the done flag. The next Execute with a
 * material, a destination and a renderer records the pyramid and raises the flag; after that,
 * executions submit only the profiling sample.
 */
#include "render_features/ui_blur/BlurPass.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/ScriptableRenderer.h"

using namespace engine;

namespace RendererFeatures::UIBlur {

BlurPass::BlurPass(RenderPassEvent evt, int blurCount)
    : m_BlurCount(blurCount), m_Pyramid(DualKawaseBlur::MakePyramid(blurCount)) {
  SetProfilingName("BlurPass");
  SetRenderPassEvent(evt);
  // Its blits read the camera colour and end the camera's binding in the middle of the frame.
  SetEndsRenderPass(true);
  (void)k_MaxPyramidSize;
  (void)m_WaitCount;
}

// The result describes the blur done before this call. Passing another texture does not lower the
// flag, so SetDirty is needed to have the new one blurred.
bool BlurPass::Setup(RenderTexture* texture, std::shared_ptr<Material> material) {
  m_RT = texture;
  m_Material = std::move(material);
  return m_IsRTDone;
}

// Works on a copy of desc; fields not set here, such as sRGB, carry over from the caller.
RenderTextureDescriptor BlurPass::GetCompatibleDescriptor(RenderTextureDescriptor desc, int width,
                                                          int height, RenderTextureFormat format,
                                                          int depthBufferBits) {
  desc.useMipMap = false;
  desc.autoGenerateMips = false;
  desc.depthBufferBits = depthBufferBits;
  desc.width = width;
  desc.height = height;
  desc.msaaSamples = 1;
  desc.colorFormat = format;
  return desc;
}

void BlurPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  // No blur without the blur shader's material.
  if (!m_Material) return;
  CommandBuffer* cmd = CommandBufferPool::Get("BlurPass");
  cmd->BeginSample("BlurPass");
  RenderTexture* destination = m_RT.Get();
  ScriptableRenderer* renderer = renderingData.cameraData.renderer;
  if (destination && !m_IsRTDone && renderer) {
    DualKawaseBlur::RecordPyramid(*cmd, renderer->cameraColorTarget(), *destination, m_Pyramid,
                                  m_Material.get());
    // Raised when the commands are recorded, which is before the GPU has run them.
    m_IsRTDone = true;
  }
  cmd->EndSample("BlurPass");
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}

}  // namespace RendererFeatures::UIBlur
