/*
 * Records each pass's work into a pooled command buffer through one shared helper. The two copy
 * passes take their source in Setup, allocate a temporary target in OnCameraSetup, fill and
 * publish it in Execute and release it in OnCameraCleanup, so the calls must come in that order.
 * The final blit decides in Setup whether it resolves or just copies, and the skybox pass needs no
 * setup at all.
 */
#include "render_features/pipeline/CopyPasses.h"

#include "engine/core/Exceptions.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/Mesh.h"
#include "engine/render/ScriptableRenderContext.h"

using namespace engine;

namespace {

// Runs one recorded copy inside its profiling scope.
template <class F>
void RunInScope(ScriptableRenderContext& context, const char* name, F record) {
  // The callback runs before this function returns, so callers can capture locals by reference.
  // The buffer goes back to the pool only after the context has been given its commands.
  CommandBuffer* cmd = CommandBufferPool::Get(name);
  cmd->BeginSample(name);
  record(*cmd);
  cmd->EndSample(name);
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}

}  // namespace

CopyColorPass::CopyColorPass() {
  SetProfilingName("CopyColor");
  SetRenderPassEvent(RenderPassEvent::AfterRenderingHightlightModel);
}

int CopyColorPass::DestinationId() {
  // The name is looked up on the first call only; allocation, blit and release all use this one
  // id.
  static const int id = Shader::PropertyToID("_CameraOpaqueTexture");
  return id;
}

void CopyColorPass::Setup(const RenderTargetIdentifier& source) { m_Source = source; }

void CopyColorPass::OnCameraSetup(CommandBuffer& cmd, RenderingData& renderingData) {
  // A local copy, so dropping depth and multisampling here leaves the camera's own descriptor as
  // it was.
  RenderTextureDescriptor desc = renderingData.cameraData.cameraTargetDescriptor;
  desc.depthBufferBits = 0;
  desc.msaaSamples = 1;
  cmd.GetTemporaryRT(DestinationId(), desc, FilterMode::Bilinear);
}

void CopyColorPass::Execute(ScriptableRenderContext& context, RenderingData&) {
  RunInScope(context, "CopyColor", [&](CommandBuffer& cmd) {
    cmd.Blit(m_Source, RenderTargetIdentifier(DestinationId()));
    cmd.SetGlobalTexture(DestinationId(), RenderTargetIdentifier(DestinationId()));
  });
}

void CopyColorPass::OnCameraCleanup(CommandBuffer* cmd) {
  if (!cmd) throw ArgumentNullException("cmd");
  cmd->ReleaseTemporaryRT(DestinationId());
}

CopyDepthPass::CopyDepthPass() {
  SetProfilingName("CopyDepth");
  SetRenderPassEvent(RenderPassEvent::AfterRenderingHightlightModel);
}

int CopyDepthPass::DestinationId() {
  static const int id = Shader::PropertyToID("_CameraDepthTexture");
  return id;
}

void CopyDepthPass::Setup(const RenderTargetIdentifier& source) { m_Source = source; }

void CopyDepthPass::OnCameraSetup(CommandBuffer& cmd, RenderingData& renderingData) {
  RenderTextureDescriptor desc = renderingData.cameraData.cameraTargetDescriptor;
  desc.colorFormat = RenderTextureFormat::Depth;
  desc.depthBufferBits = 32;
  desc.msaaSamples = 1;
  // Point filtering keeps stored depths intact; a blend across an edge would give a depth that
  // belongs to neither surface.
  cmd.GetTemporaryRT(DestinationId(), desc, FilterMode::Point);
}

void CopyDepthPass::Execute(ScriptableRenderContext& context, RenderingData&) {
  RunInScope(context, "CopyDepth", [&](CommandBuffer& cmd) {
    cmd.Blit(m_Source, RenderTargetIdentifier(DestinationId()));
    cmd.SetGlobalTexture(DestinationId(), RenderTargetIdentifier(DestinationId()));
  });
}

void CopyDepthPass::OnCameraCleanup(CommandBuffer* cmd) {
  if (!cmd) throw ArgumentNullException("cmd");
  cmd->ReleaseTemporaryRT(DestinationId());
}

FinalBlitPass::FinalBlitPass() {
  SetProfilingName("FinalBlit");
  // One past AfterRendering, so the event value is higher than that of passes placed at
  // AfterRendering itself.
  SetRenderPassEvent(static_cast<RenderPassEvent>(ToInt(RenderPassEvent::AfterRendering) + 1));
  if (auto shader = Shader::Find("Hidden/PostProcess/Resolve"))
    m_ResolveMaterial = std::make_shared<Material>(shader, "PostProcessResolve");
}

void FinalBlitPass::Setup(const RenderTargetIdentifier& source, bool postProcess,
                          const RenderTargetIdentifier& destination) {
  m_Source = source;
  m_Destination = destination;
  // True only when the resolve material exists, which Execute relies on when it uses the material.
  // If the shader was not found, a request for post-processing falls back to the plain copy.
  m_PostProcess = postProcess && m_ResolveMaterial;
  SetProfilingName(m_PostProcess ? "PostProcessPass" : "FinalBlit");
}

void FinalBlitPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  const char* name = m_PostProcess ? "PostProcessPass" : "FinalBlit";
  RunInScope(context, name, [&](CommandBuffer& cmd) {
    if (m_Destination == m_Source) {
      // The colour is already where it should be, so only the empty profiling scope is recorded.
      if (!m_PostProcess) return;
      static const int tempId = Shader::PropertyToID("_AfterPostProcessTexture");
      RenderTextureDescriptor desc = renderingData.cameraData.cameraTargetDescriptor;
      desc.depthBufferBits = 0;
      desc.msaaSamples = 1;
      cmd.GetTemporaryRT(tempId, desc, FilterMode::Bilinear);
      // A target cannot be reliably read and written in the same draw, so the resolve goes to the
      // temporary and a plain blit brings the result back.
      cmd.Blit(m_Source, RenderTargetIdentifier(tempId), m_ResolveMaterial.get(), 0);
      cmd.Blit(RenderTargetIdentifier(tempId), m_Destination);
      cmd.ReleaseTemporaryRT(tempId);
      return;
    }
    cmd.Blit(m_Source, m_Destination, m_PostProcess ? m_ResolveMaterial.get() : nullptr, 0);
  });
}

DrawSkyboxPass::DrawSkyboxPass() : m_Quad(MeshPrimitives::FullscreenQuad()) {
  SetProfilingName("DrawSkybox");
  SetRenderPassEvent(RenderPassEvent::BeforeRenderingSkybox);
  if (auto shader = Shader::Find("Skybox/Gradient"))
    m_Material = std::make_shared<Material>(shader, "Skybox");
}

void DrawSkyboxPass::Execute(ScriptableRenderContext& context, RenderingData&) {
  // The material is null when the constructor did not find the shader; HasSkybox reports the same
  // condition.
  if (!m_Material) return;
  RunInScope(context, "DrawSkybox", [&](CommandBuffer& cmd) {
    cmd.DrawMesh(*m_Quad, glm::mat4(1.0f), *m_Material, 0, 0);
  });
}
