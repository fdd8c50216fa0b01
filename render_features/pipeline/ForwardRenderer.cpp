#include "render_features/pipeline/ForwardRenderer.h"

#include <algorithm>

#include "engine/render/CommandBufferPool.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/ScriptableRenderContext.h"

using namespace engine;

void ForwardRendererData::DescribeFields(FieldTable<ForwardRendererData>& f) {
  f.Field("m_OpaqueLayerMask", &ForwardRendererData::opaqueLayerMask);
  f.Field("m_TransparentLayerMask", &ForwardRendererData::transparentLayerMask);
}

ForwardRenderer::ForwardRenderer(std::vector<std::unique_ptr<ScriptableRendererFeature>> features,
                                 const ForwardRendererData& data)
    : ScriptableRenderer(std::move(features)),
      m_DrawOpaque("DrawOpaqueObjects", true, RenderPassEvent::BeforeRenderingOpaques,
                   RenderQueueRange::Opaque(), data.opaqueLayerMask),
      m_DrawTransparent("DrawTransparentObjects", false,
                        RenderPassEvent::BeforeRenderingTransparents,
                        RenderQueueRange::Transparent(), data.transparentLayerMask) {}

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

void ForwardRenderer::Setup(ScriptableRenderContext& context, RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  const RenderTargetIdentifier color(ColorAttachmentId());
  const RenderTargetIdentifier depth(DepthAttachmentId());
  const bool isBase = cam.renderType == CameraRenderType::Base;
  m_DepthCopyEvent.reset();
  m_OpaqueCopyEnqueued = false;
  if (isBase) CreateCameraAttachments(context, cam);
  ConfigureCameraTarget(color, depth);

  // What the features' passes declared (they are queued already).
  RenderPassInputSummary inputs = GetRenderPassInputs();

  EnqueuePass(&m_DrawOpaque);
  if (isBase) {
    if (cam.camera && cam.camera->ClearFlags() == CameraClearFlags::Skybox &&
        m_DrawSkybox.HasSkybox())
      EnqueuePass(&m_DrawSkybox);

    const bool opaqueCopy = cam.requiresOpaqueTexture || inputs.requiresColorTexture ||
                            (renderingData.copyPassFlag & 1) != 0;
    if (opaqueCopy) {
      m_CopyColor.Setup(color);
      EnqueuePass(&m_CopyColor);
      m_OpaqueCopyEnqueued = true;
    }

    const bool onlyPostOrView =
        cam.postProcessEnabled || cam.isSceneViewCamera || cam.isPreviewCamera;
    if (inputs.requiresDepthTexture || cam.requiresDepthTexture || onlyPostOrView) {
      RenderPassEvent evt = RenderPassEvent::AfterRenderingHightlightModel;
      if (inputs.requiresDepthTexture)
        evt = ToEvent(std::min(ToInt(inputs.requiresDepthTextureEarliestEvent) - 1,
                               ToInt(RenderPassEvent::AfterRenderingTransparents)));
      else if (!cam.requiresDepthTexture)
        evt = RenderPassEvent::AfterRenderingTransparents;
      m_CopyDepth.SetRenderPassEvent(evt);
      m_CopyDepth.Setup(depth);
      EnqueuePass(&m_CopyDepth);
      m_DepthCopyEvent = evt;
    }
  }
  EnqueuePass(&m_DrawTransparent);

  m_ReleaseAttachments = cam.resolveFinalTarget;
  if (cam.resolveFinalTarget) {
    const bool post = cam.baseCamera && cam.baseCamera->RenderPostProcessing();
    m_FinalBlit.Setup(color, post);
    EnqueuePass(&m_FinalBlit);
  }
}

void ForwardRenderer::FinishRendering(CommandBuffer& cmd) {
  if (!m_ReleaseAttachments) return;
  cmd.ReleaseTemporaryRT(ColorAttachmentId());
  cmd.ReleaseTemporaryRT(DepthAttachmentId());
}

void ForwardRenderer::Register() {
  RendererTypes::Global().Register(
      "ForwardRenderer",
      [](std::vector<std::unique_ptr<ScriptableRendererFeature>> features, const Json& fields) {
        ForwardRendererData data = ReadRecord<ForwardRendererData>(fields);
        return std::make_unique<ForwardRenderer>(std::move(features), data);
      });
}
