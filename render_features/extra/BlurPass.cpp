/*
 * Records two material blits through a reduced temporary texture, one for each blur direction. The
 * event, shader and first material are taken at construction, while the divisor is read from the
 * feature's settings at each execution, so that settings object must outlive the pass. Execute
 * picks source and destination by comparing the pass's event with AfterRenderingTransparents.
 */
#include "render_features/extra/BlurPass.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/ScriptableRenderer.h"

using namespace engine;

namespace extra {

const int BlurPass::_Scaler = Shader::PropertyToID("_Scaler");
const int BlurPass::temporaryBufferID = Shader::PropertyToID("_TemporaryBuffer");
const int BlurPass::opaqueColorID = Shader::PropertyToID("_CameraOpaqueTexture");
const int BlurPass::sourceTexID = Shader::PropertyToID("_SourceTex");

// Without a shader no material is made, and Execute returns before recording anything.
BlurPass::BlurPass(const PassSettings& s) : settings(s), shader(s.blurShader) {
  SetRenderPassEvent(s.renderPassEvent);
  SetProfilingName("BlurPass");
  SetEndsRenderPass(true);
  if (shader) material = std::make_shared<Material>(shader, shader->Name());
}

void BlurPass::OnCameraSetup(CommandBuffer&, RenderingData&) {}

void BlurPass::OnCameraCleanup(CommandBuffer* cmd) {
  if (!cmd) throw ArgumentNullException("cmd");
}

void BlurPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  if (!shader) return;
  // Replaces a material that was destroyed or lost its shader since the last execution.
  if (!material || !material->IsAlive() || !material->GetShader())
    material = std::make_shared<Material>(shader, shader->Name());
  const CameraData& cam = renderingData.cameraData;
  CommandBuffer* cmd = CommandBufferPool::Get("BlurPass");
  // A divisor below 1 (outside the editor's range) would divide by zero: it counts as 1.
  const int divisor = std::max(1, settings.downsample);
  RenderTextureDescriptor desc = cam.cameraTargetDescriptor;
  const float fullWidth = static_cast<float>(desc.width);
  // Integer division rounds down: 1921 with divisor 2 gives 960. A side of 3 with divisor 4 would
  // give 0, so the result is held at 1 or more.
  desc.width = std::max(1, desc.width / divisor);
  desc.height = std::max(1, desc.height / divisor);
  desc.depthBufferBits = 0;
  // Looked up at each execution because the colour target belongs to the renderer of the camera
  // being drawn.
  colorBuffer =
      cam.renderer ? cam.renderer->cameraColorTarget() : RenderTargetIdentifier::CameraTarget();
  cmd->GetTemporaryRT(temporaryBufferID, desc, FilterMode::Bilinear);
  const glm::vec4 horizontal(1.0f / fullWidth, 0.0f, 0.0f, 0.0f);
  const glm::vec4 vertical(0.0f, 1.0f / static_cast<float>(desc.height), 0.0f, 0.0f);
  const RenderTargetIdentifier opaque = opaqueColorHandle.Identifier();
  if (ToInt(renderPassEvent()) < ToInt(RenderPassEvent::AfterRenderingTransparents)) {
    // Commands run in recorded order, so each _Scaler value must be recorded before the blit that
    // uses it.
    cmd->SetGlobalVector(_Scaler, horizontal);
    Blit(*cmd, opaque, temporaryBuffer, material.get(), 0);
    cmd->SetGlobalVector(_Scaler, vertical);
    Blit(*cmd, temporaryBuffer, opaque, material.get(), 0);
    // This last copy takes no blur material; it moves the finished result onto the camera colour.
    Blit(*cmd, opaque, colorBuffer);
  } else {
    cmd->SetGlobalVector(_Scaler, horizontal);
    Blit(*cmd, colorBuffer, temporaryBuffer, material.get(), 0);
    cmd->SetGlobalVector(_Scaler, vertical);
    cmd->SetGlobalTexture(sourceTexID, temporaryBuffer);
    Blit(*cmd, temporaryBuffer, colorBuffer, material.get(), 0);
  }
  cmd->ReleaseTemporaryRT(temporaryBufferID);
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}

}  // namespace extra
