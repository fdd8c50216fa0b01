/*
 * Records a full-screen depth copy into a half-size temporary texture and then publishes the
 * result. Setup comes first, at queue time, and supplies the material; camera set-up allocates the
 * texture, Execute draws into it, and clean-up releases it. The same property id ties allocation,
 * publication and release together, so they must keep using one name.
 */
#include "render_features/depth_mask/DepthDownSamplePass.h"

#include <fmt/format.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/RenderingUtils.h"
#include "engine/render/ScriptableRenderContext.h"

using namespace engine;

// The id is looked up once, on the first call, and then reused from the local static.
int DepthDownSamplePass::IDScaleBiasRt() {
  static const int id = Shader::PropertyToID(propScaleBiasRt);
  return id;
}

int DepthDownSamplePass::IDCameraDepthTextureScaled() {
  static const int id = Shader::PropertyToID(propCameraDepthTextureScaled);
  return id;
}

DepthDownSamplePass::DepthDownSamplePass(RenderPassEvent evt) {
  SetRenderPassEvent(evt);
  SetProfilingName("DepthDownSamplePass");
}

void DepthDownSamplePass::Setup(std::shared_ptr<Material> material) {
  m_CopyDepthMaterial = std::move(material);
  // Known when the pass is queued: the renderer plans its camera's load and store actions from
  // the queue before any pass sets itself up, and would take a pass without its target yet for
  // one that draws into the camera's.
  ConfigureTarget(m_DepthDownSampleHandle.Identifier(), m_DepthDownSampleHandle.Identifier());
}

void DepthDownSamplePass::OnCameraSetup(CommandBuffer& cmd, RenderingData& renderingData) {
  RenderTextureDescriptor desc = renderingData.cameraData.cameraTargetDescriptor;
  // The camera's descriptor supplies the remaining properties. One sample per pixel lets later
  // shaders read the result as an ordinary texture.
  desc.colorFormat = RenderTextureFormat::Depth;
  desc.depthBufferBits = 32;
  desc.msaaSamples = 1;
  desc.width = HalfSide(desc.width);
  desc.height = HalfSide(desc.height);
  // Point filtering returns stored depths unchanged; blending two neighbours across an edge would
  // give a depth that belongs to neither surface.
  cmd.GetTemporaryRT(IDCameraDepthTextureScaled(), desc, FilterMode::Point);
  ConfigureTarget(m_DepthDownSampleHandle.Identifier(), m_DepthDownSampleHandle.Identifier());
  ConfigureClear(ClearFlag::None, Rgba(0.0f));
}

void DepthDownSamplePass::OnCameraCleanup(CommandBuffer* cmd) {
  if (!cmd) throw ArgumentNullException("cmd");
  cmd->ReleaseTemporaryRT(IDCameraDepthTextureScaled());
}

void DepthDownSamplePass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  // The material is shared with the feature, which can destroy it while this pointer is still set,
  // so both the pointer and the object's life are tested.
  if (!m_CopyDepthMaterial || !m_CopyDepthMaterial->IsAlive()) {
    // A missing reference formats as empty text.
    Log::Error(fmt::format(
        "Missing {0}. {1} render pass will not execute. Check for missing reference in the "
        "renderer resources.",
        "", "DepthDownSamplePass"));
    return;
  }
  CommandBuffer* cmd = CommandBufferPool::Get();
  cmd->BeginSample("DepthDownSample");
  cmd->SetGlobalTexture("_CameraDepthAttachment", m_CameraDepthTextureHandle.Identifier());
  cmd->SetRenderTarget(m_DepthDownSampleHandle.Identifier());
  const bool flipped = renderingData.cameraData.IsCameraProjectionMatrixFlipped();
  cmd->SetGlobalVector(IDScaleBiasRt(), flipped ? glm::vec4(-1.0f, 1.0f, -1.0f, 1.0f)
                                                : glm::vec4(1.0f, 0.0f, 1.0f, 1.0f));
  cmd->DrawMesh(RenderingUtils::FullscreenMesh(), glm::mat4(1.0f), *m_CopyDepthMaterial, 0, -1);
  cmd->EndSample("DepthDownSample");
  // Recorded after the draw, so commands that follow sample the finished copy under this name.
  cmd->SetGlobalTexture(IDCameraDepthTextureScaled(), m_DepthDownSampleHandle.Identifier());
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}
