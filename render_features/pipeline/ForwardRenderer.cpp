/*
 * Decides, for each camera, which passes run, at which event and with which load and store
 * actions. Setup finds the features' passes already queued, clears what the previous camera left
 * in the copy fields, and then trims the queue, or hands over to the base or overlay setup. The
 * base setup makes the attachments first, plans the queued passes, adds the renderer's own, and
 * ends with a correction that needs the complete queue. FinishRendering gives the attachments back
 * once the camera that resolves the stack is done.
 */
#include "render_features/pipeline/ForwardRenderer.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/ScriptableRenderContext.h"
#include "render_features/pipeline/ProfileId.h"

using namespace engine;

void ForwardRendererData::DescribeFields(FieldTable<ForwardRendererData>& f) {
  f.Field("m_OpaqueLayerMask", &ForwardRendererData::opaqueLayerMask);
  f.Field("m_TransparentLayerMask", &ForwardRendererData::transparentLayerMask);
}

namespace {

// Null when the shader is not found; UIBlurEnabled tests for that, so the blur passes are then not
// queued.
std::shared_ptr<Material> MakeBlurMaterial() {
  auto shader = Shader::Find("Hidden/PostProcessEX/DualKawaseBlur");
  return shader ? std::make_shared<Material>(shader, "DualKawaseBlur") : nullptr;
}

}  // namespace

// The material is declared before m_UIBlurPass in the class and so is built first; swapping the
// two members would hand the blur pass a pointer that is not constructed yet. The two UI draw
// passes start with layer mask 0 and get their layers in SetupOverlayCamera. The blur has one
// level: one halving, then the draw into the cache.
ForwardRenderer::ForwardRenderer(std::vector<std::unique_ptr<ScriptableRendererFeature>> features,
                                 const ForwardRendererData& data)
    : ScriptableRenderer(std::move(features)),
      m_DrawOpaque("DrawOpaqueObjects", true, RenderPassEvent::BeforeRenderingOpaques,
                   RenderQueueRange::Opaque(), data.opaqueLayerMask),
      m_DrawTransparent(ProfileIdName(ProfileId::DrawTransparentObjects), false,
                        RenderPassEvent::BeforeRenderingTransparents,
                        RenderQueueRange::Transparent(), data.transparentLayerMask),
      m_DrawBluredUIPass(ProfileIdName(ProfileId::DrawBluredUI), false,
                         RenderPassEvent::BeforeRenderingTransparents,
                         RenderQueueRange::Transparent(), 0),
      m_DualKawaseBlurMaterial(MakeBlurMaterial()),
      m_UIBlurPass(RenderPassEvent::BeforeRenderingTransparents, m_DualKawaseBlurMaterial, 1),
      m_BlitBlurredUIPass(RenderPassEvent::BeforeRenderingTransparents),
      m_DrawUIPass(ProfileIdName(ProfileId::DrawUI), false,
                   RenderPassEvent::BeforeRenderingTransparents, RenderQueueRange::Transparent(),
                   0) {}

int ForwardRenderer::ColorAttachmentId() {
  static const int id = Shader::PropertyToID("_CameraColorAttachmentA");
  return id;
}

int ForwardRenderer::DepthAttachmentId() {
  static const int id = Shader::PropertyToID("_CameraDepthAttachment");
  return id;
}

void ForwardRenderer::CreateCameraAttachments(ScriptableRenderContext& context,
                                              const CameraData& cameraData) {
  RenderTextureDescriptor color = cameraData.cameraTargetDescriptor;
  // Colour and depth are separate textures, so the colour one carries no depth bits of its own.
  color.depthBufferBits = 0;
  RenderTextureDescriptor depth = cameraData.cameraTargetDescriptor;
  depth.colorFormat = RenderTextureFormat::Depth;
  depth.depthBufferBits = 32;
  CommandBuffer* cmd = CommandBufferPool::Get("CreateCameraAttachments");
  // Kept through the stack: the overlay cameras draw into them too.
  cmd->GetTemporaryRT(ColorAttachmentId(), color, FilterMode::Bilinear, TemporaryScope::Stack);
  cmd->GetTemporaryRT(DepthAttachmentId(), depth, FilterMode::Point, TemporaryScope::Stack);
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}

bool ForwardRenderer::UIBlurEnabled(const RenderingData& renderingData) const {
  // No blurred path without the blur shader.
  return renderingData.UIBlurEnabled && m_DualKawaseBlurMaterial;
}

// The dirty flag overrules both reasons: even under a full-screen UI the scene is rendered while
// the blur has to be made again, since the blur reads the scene's image.
bool ForwardRenderer::UICoversScene(const RenderingData& renderingData) const {
  return (UIBlurEnabled(renderingData) || renderingData.isUIFullscreen) &&
         !renderingData.UIBlurDirty;
}

void ForwardRenderer::KeepOnlyCrossStackPasses() {
  // Going backwards keeps the indices still to be visited valid after an erase. The test reads i
  // before lowering it, so the unsigned counter ends the loop at 0 and an empty queue is left
  // alone.
  for (size_t i = m_ActiveRenderPassQueue.size(); i-- > 0;)
    if (!m_ActiveRenderPassQueue[i]->isCrossStackPass())
      m_ActiveRenderPassQueue.erase(m_ActiveRenderPassQueue.begin() +
                                    static_cast<std::ptrdiff_t>(i));
}

void ForwardRenderer::Setup(ScriptableRenderContext& context, RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  // Reset before the early return below, so a skipped base camera does not report the copies of
  // the camera set up before it.
  m_DepthCopyEvent.reset();
  m_OpaqueCopyEnqueued = false;
  m_ReleaseAttachments = cam.resolveFinalTarget;
  if (cam.renderType == CameraRenderType::Base) {
    // A full-screen UI or a clean blurred background covers the scene: only cross-stack passes.
    if (cam.IsGameCamera() && UICoversScene(renderingData)) {
      KeepOnlyCrossStackPasses();
      return;
    }
    SetupBaseCamera(context, renderingData);
  } else {
    SetupOverlayCamera(context, renderingData);
  }
}

void ForwardRenderer::PlanQueuedPasses(const LoadStorePlan& plan, RenderBufferLoadAction colorLoad,
                                       RenderBufferLoadAction depthLoad) {
  for (ScriptableRenderPass* p : m_ActiveRenderPassQueue)
    SetupDrawPassLoadStoreAction(*p, plan.hasPipelineChangedRT, plan.firstChangeEvent,
                                 plan.lastChangeEvent, colorLoad, depthLoad);
}

void ForwardRenderer::SetupBaseCamera(ScriptableRenderContext& context,
                                      RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  const RenderTargetIdentifier color(ColorAttachmentId());
  const RenderTargetIdentifier depth(DepthAttachmentId());
  CreateCameraAttachments(context, cam);
  ConfigureCameraTarget(color, depth);

  // What the features' passes declared (they are queued already).
  const RenderPassInputSummary inputs = GetRenderPassInputs();
  const bool opaqueCopy = cam.requiresOpaqueTexture || inputs.requiresColorTexture ||
                          (renderingData.copyPassFlag & 1) != 0;
  const bool onlyPostOrView =
      cam.postProcessEnabled || cam.isSceneViewCamera || cam.isPreviewCamera;
  // A declared depth input outranks the camera's own request. If the earliest such pass is at 400
  // the copy runs at 399; if it is at 550, 549 is capped to 500. Without a declared input, a
  // camera that asks for depth gets 440, and post-processing or a view camera alone gets 500.
  if (inputs.requiresDepthTexture || cam.requiresDepthTexture || onlyPostOrView) {
    RenderPassEvent evt = RenderPassEvent::AfterRenderingHightlightModel;
    if (inputs.requiresDepthTexture)
      evt = ToEvent(std::min(ToInt(inputs.requiresDepthTextureEarliestEvent) - 1,
                             ToInt(RenderPassEvent::AfterRenderingTransparents)));
    else if (!cam.requiresDepthTexture)
      evt = RenderPassEvent::AfterRenderingTransparents;
    m_DepthCopyEvent = evt;
  }

  const LoadStorePlan plan =
      LoadStorePlan::Make(m_DepthCopyEvent, inputs.requiresTransparentColorTexture, opaqueCopy,
                          inputs.requiresDepthTextureEarliestEvent);
  const auto dontCare = RenderBufferLoadAction::DontCare;
  // Has to run before the renderer queues its own passes: it touches everything in the queue, and
  // the copies and the final blit added below are meant to stay outside the plan.
  PlanQueuedPasses(plan, dontCare, dontCare);

  SetupDrawPassLoadStoreAction(m_DrawOpaque, plan.hasPipelineChangedRT, plan.firstChangeEvent,
                               plan.lastChangeEvent);
  EnqueuePass(&m_DrawOpaque);
  // The skybox needs a camera that clears to it and a skybox to draw; otherwise no pass is queued
  // for it.
  if (cam.camera && cam.camera->ClearFlags() == CameraClearFlags::Skybox &&
      m_DrawSkybox.HasSkybox()) {
    SetupDrawPassLoadStoreAction(m_DrawSkybox, plan.hasPipelineChangedRT, plan.firstChangeEvent,
                                 plan.lastChangeEvent);
    EnqueuePass(&m_DrawSkybox);
  }
  if (opaqueCopy) {
    m_CopyColor.Setup(color);
    EnqueuePass(&m_CopyColor);
    m_OpaqueCopyEnqueued = true;
  }
  if (m_DepthCopyEvent) {
    m_CopyDepth.SetRenderPassEvent(*m_DepthCopyEvent);
    m_CopyDepth.Setup(depth);
    EnqueuePass(&m_CopyDepth);
  }
  SetupDrawPassLoadStoreAction(m_DrawTransparent, plan.hasPipelineChangedRT, plan.firstChangeEvent,
                               plan.lastChangeEvent);
  EnqueuePass(&m_DrawTransparent);

  // The stack's result reaches the screen here when this camera resolves the stack, or when its
  // overlay cameras draw straight to the screen with no blurred background; otherwise it stays in
  // the intermediate buffer (post-processing included) for the overlay cameras.
  const bool post = cam.baseCamera && cam.baseCamera->RenderPostProcessing();
  // Three outcomes follow: a blit to the screen, a post-processing blit inside the intermediate
  // buffer, or no final blit when neither applies.
  const bool toScreen =
      cam.resolveFinalTarget ||
      (!Display::Main().RequiresSrgbBlitToBackbuffer() && !UIBlurEnabled(renderingData));
  if (toScreen) {
    m_FinalBlit.Setup(color, post);
    EnqueuePass(&m_FinalBlit);
  } else if (post) {
    // Source and destination are both the colour attachment, because the overlay cameras go on
    // drawing into that one.
    m_FinalBlit.Setup(color, true, color);
    EnqueuePass(&m_FinalBlit);
  }
  // Comes last because it looks at which passes follow which; a pass queued after this call would
  // be missed.
  KeepCameraTargetsWhereRenderPassesEnd();
}

void ForwardRenderer::FinishRendering(CommandBuffer& cmd) {
  // Cameras that do not resolve the stack leave the attachments alone, since later cameras still
  // draw into them.
  if (!m_ReleaseAttachments) return;
  cmd.ReleaseTemporaryRT(ColorAttachmentId());
  cmd.ReleaseTemporaryRT(DepthAttachmentId());
}

void ForwardRenderer::Dispose(bool) {
  ReleaseRenderTexture(m_UIBlurRT);
  // Drops this owner's share. m_UIBlurPass holds another, so the material lives on with the pass,
  // but UIBlurEnabled is false from here on.
  m_DualKawaseBlurMaterial.reset();
}

void ForwardRenderer::Register() {
  RendererTypes::Global().Register(
      "ForwardRenderer",
      [](std::vector<std::unique_ptr<ScriptableRendererFeature>> features, const Json& fields) {
        ForwardRendererData data = ReadRecord<ForwardRendererData>(fields);
        return std::make_unique<ForwardRenderer>(std::move(features), data);
      });
}
