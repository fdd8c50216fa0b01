// The forward renderer's overlay cameras (UI stage, blurred background), its pooled textures and
// its load/store plan.
#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Display.h"
#include "render_features/pipeline/ForwardRenderer.h"
#include "render_features/ui_blur/UIRenderFeature.h"

using namespace engine;

// The earliest depth event can lower the first change event but does not count as a change itself.
// With an opaque copy at 440, a depth copy at 500 and no pass needing depth (550), the first is
// 440 and the last 500. With no copies and a depth pass at 300, hasPipelineChangedRT stays false,
// the first is 300 and the last 0.
LoadStorePlan LoadStorePlan::Make(std::optional<RenderPassEvent> depthCopyEvent,
                                  bool requiresTransparentColor, bool opaqueCopy,
                                  RenderPassEvent earliestDepthEvent) {
  std::vector<int> events;
  if (depthCopyEvent) events.push_back(ToInt(*depthCopyEvent));
  if (requiresTransparentColor)
    events.push_back(ToInt(RenderPassEvent::AfterRenderingTransparents));
  if (opaqueCopy) events.push_back(ToInt(RenderPassEvent::AfterRenderingHightlightModel));
  LoadStorePlan plan;
  plan.hasPipelineChangedRT = !events.empty();
  int first = ToInt(earliestDepthEvent);
  int last = 0;
  for (int e : events) {
    first = std::min(first, e);
    last = std::max(last, e);
  }
  plan.firstChangeEvent = ToEvent(first);
  plan.lastChangeEvent = ToEvent(last);
  return plan;
}

// With changes at 440 and 500, a pass at 300 starts from the initial load actions and stores depth
// for those after it; one at 460 loads and stores both; one at 500 loads both and drops depth, as
// no planned change follows. With a single change event the middle case is empty: a pass is either
// before it or at or after it.
void ForwardRenderer::SetupDrawPassLoadStoreAction(ScriptableRenderPass& pass,
                                                   bool hasPipelineChangedRT,
                                                   RenderPassEvent firstChangeEvent,
                                                   RenderPassEvent lastChangeEvent,
                                                   RenderBufferLoadAction initialColorLoadAction,
                                                   RenderBufferLoadAction initialDepthLoadAction) {
  const int e = ToInt(pass.renderPassEvent());
  RenderBufferLoadAction colorLoad = RenderBufferLoadAction::Load;
  RenderBufferLoadAction depthLoad = RenderBufferLoadAction::Load;
  RenderBufferStoreAction depthStore = RenderBufferStoreAction::Store;
  if (!hasPipelineChangedRT) {
    colorLoad = initialColorLoadAction;
    depthLoad = initialDepthLoadAction;
    depthStore = RenderBufferStoreAction::DontCare;
  } else if (e < ToInt(firstChangeEvent)) {
    colorLoad = initialColorLoadAction;
    depthLoad = initialDepthLoadAction;
  } else if (e >= ToInt(lastChangeEvent)) {
    depthStore = RenderBufferStoreAction::DontCare;
  }
  pass.ConfigureColorLoadAction(colorLoad);
  pass.ConfigureDepthLoadAction(depthLoad);
  pass.ConfigureColorStoreAction(RenderBufferStoreAction::Store);
  pass.ConfigureDepthStoreAction(depthStore);
}

// The renderer's full-screen copies are recognised by address, which works because they are
// members of this object. They may be bound to the camera depth without testing against it, so
// they give no reason to store it.
bool ForwardRenderer::NeedsCameraDepth(const ScriptableRenderPass& pass) const {
  if (pass.endsRenderPass() || &pass == &m_CopyColor || &pass == &m_FinalBlit ||
      &pass == &m_UIBlurPass || &pass == &m_BlitBlurredUIPass)
    return false;
  return BindsCameraDepth(pass);
}

bool ForwardRenderer::BindsCameraColor(const ScriptableRenderPass& pass) const {
  if (!pass.overrideCameraTarget()) return true;
  // A pass can name the camera's target by the general identifier or by the one this camera
  // configured, so both are compared. One match among several colour attachments is enough.
  return std::any_of(pass.colorAttachments().begin(), pass.colorAttachments().end(),
                     [this](const RenderTargetIdentifier& color) {
                       return color == RenderTargetIdentifier::CameraTarget() ||
                              color == cameraColorTarget();
                     });
}

bool ForwardRenderer::BindsCameraDepth(const ScriptableRenderPass& pass) const {
  const RenderTargetIdentifier& depth = pass.depthAttachment();
  return depth == RenderTargetIdentifier::CameraTarget() || depth == cameraDepthTarget();
}

// Take opaques, a capture that ends the render pass on its own target, then transparents. For the
// capture, the search backwards from the pass itself finds the opaques as the binding it ends. The
// transparents bind the colour and need the depth, so the opaques are made to store both and the
// transparents to load both. Without this the plan could let the opaques drop their depth, as it
// knows nothing of the capture.
void ForwardRenderer::KeepCameraTargetsWhereRenderPassesEnd() {
  // A sorted copy, so the queue keeps its order. The pointers are the same, so changed actions
  // reach the queued passes.
  std::vector<ScriptableRenderPass*> order = m_ActiveRenderPassQueue;
  SortInRunOrder(order);
  const auto bindsColor = [this](const ScriptableRenderPass* p) { return BindsCameraColor(*p); };
  const auto bindsDepth = [this](const ScriptableRenderPass* p) { return BindsCameraDepth(*p); };
  const auto needsDepth = [this](const ScriptableRenderPass* p) { return NeedsCameraDepth(*p); };
  for (auto it = order.begin(); it != order.end(); ++it) {
    ScriptableRenderPass& pass = **it;
    if (!pass.endsRenderPass()) continue;
    // The camera binding the pass ends: its own, or, for a pass bound to a target of its own, the
    // last one before it. Without one nothing of the camera has been drawn yet.
    const auto held = std::find_if(std::make_reverse_iterator(it + 1), order.rend(), bindsColor);
    // The reverse search begins at the pass itself, so a pass bound to the camera's colour is its
    // own held binding.
    if (held == order.rend()) continue;
    const auto nextColor = std::find_if(it + 1, order.end(), bindsColor);
    // The next pass that binds depth may not be the one that needs it. It has to load all the
    // same, or the depth would be lost on its way to the later pass.
    const auto nextDepth = std::find_if(it + 1, order.end(), bindsDepth);
    const bool keepColor = nextColor != order.end();
    const bool keepDepth = std::any_of(it + 1, order.end(), needsDepth);
    ScriptableRenderPass& binding = **held;
    // The pass copies from the camera's targets; a binding whose store actions change here is no
    // longer the one before it either: both keep what earlier bindings drew.
    bool restarts = &binding == &pass;
    // An action that is already Store is left alone, so it does not count as a restart.
    if (keepColor && binding.ColorStoreActionInForce() != RenderBufferStoreAction::Store) {
      binding.ConfigureColorStoreAction(RenderBufferStoreAction::Store);
      restarts = true;
    }
    if (keepDepth && binding.DepthStoreActionInForce() != RenderBufferStoreAction::Store) {
      binding.ConfigureDepthStoreAction(RenderBufferStoreAction::Store);
      restarts = true;
    }
    // From held + 1 the reverse range covers the passes that run earlier. If none of them binds
    // the camera colour there is no image to preserve, and the binding keeps its planned load
    // actions.
    if (restarts && std::any_of(held + 1, order.rend(), bindsColor)) {
      binding.ConfigureColorLoadAction(RenderBufferLoadAction::Load);
      if (keepDepth) binding.ConfigureDepthLoadAction(RenderBufferLoadAction::Load);
    }
    // The next binding of the camera's targets starts a new render pass on what was stored.
    if (keepColor) (*nextColor)->ConfigureColorLoadAction(RenderBufferLoadAction::Load);
    if (keepDepth && nextDepth != order.end())
      (*nextDepth)->ConfigureDepthLoadAction(RenderBufferLoadAction::Load);
  }
}

// True tells the caller that the contents are not its own yet and must be drawn before use; false
// means the texture and its image were kept.
bool ForwardRenderer::EnsureRenderTexture(RenderTexture*& texture, int width, int height,
                                          RenderTextureFormat format, FilterMode filterMode,
                                          int depthBits, int samples,
                                          RenderTextureMemoryless memoryless, bool sRGB) {
  if (texture) {
    const RenderTextureDescriptor& d = texture->Descriptor();
    if (d.width != width || d.height != height || d.colorFormat != format || d.sRGB != sRGB ||
        texture->GetFilterMode() != filterMode || d.msaaSamples != samples ||
        d.memoryless != memoryless)
      ReleaseRenderTexture(texture);
  }
  // The release above sets the pointer to null, so a texture still here is one that matched.
  if (texture) return false;
  RenderTextureDescriptor desc(width, height, format, depthBits);
  desc.sRGB = sRGB;
  desc.msaaSamples = samples;
  desc.memoryless = memoryless;
  texture = CpuDevice::Current().Pool().GetTemporary(desc, filterMode);
  texture->SetFilterMode(filterMode);
  // Clamping keeps filtered samples at the border from taking colour from the opposite edge.
  texture->SetWrapMode(TextureWrapMode::Clamp);
  return true;
}

void ForwardRenderer::ReleaseRenderTexture(RenderTexture*& texture) {
  if (!texture) return;
  // Without a current device there is no pool to return the texture to, so just the pointer is
  // cleared. The reference parameter clears the caller's own pointer, which makes a second call
  // harmless.
  if (CpuDevice::HasCurrent()) CpuDevice::Current().Pool().ReleaseTemporary(texture);
  texture = nullptr;
}

bool ForwardRenderer::EnsureUIBlurRenderTexture(const RenderingData& renderingData,
                                                RenderTexture*& texture) {
  // A 1920x1080 target gives a 960x540 cache; at 1600x900 the size no longer matches, so a new
  // 800x450 one is taken. The memoryless mode is part of the comparison and has to be the same on
  // each call, or the cache would be replaced every time.
  const RenderTextureDescriptor& target = renderingData.cameraData.cameraTargetDescriptor;
  return EnsureRenderTexture(texture, HalfSide(target.width), HalfSide(target.height),
                             target.colorFormat, FilterMode::Bilinear, 0, 1,
                             RenderTextureMemoryless::None, target.sRGB);
}

// Queues, in this order, the blurred UI layer and the blur (when dirty), the cached background,
// the UI and the copy to the screen. The first four share one event, so the order of the
// EnqueuePass calls is what puts the background under the UI.
void ForwardRenderer::SetupOverlayCamera(ScriptableRenderContext& context,
                                         RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  const RenderTargetIdentifier intermediate(ColorAttachmentId());
  const RenderTargetIdentifier intermediateDepth(DepthAttachmentId());
  const bool srgbCopy = Display::Main().RequiresSrgbBlitToBackbuffer();
  if (!srgbCopy) {
    ConfigureCameraTarget(RenderTargetIdentifier::CameraTarget(),
                          RenderTargetIdentifier::CameraTarget());
  } else {
    // The skipped base camera made no intermediate targets: this camera makes them.
    if (cam.IsGameCamera() && UICoversScene(renderingData)) CreateCameraAttachments(context, cam);
    ConfigureCameraTarget(intermediate, intermediateDepth);
  }
  // Read after ConfigureCameraTarget, so it is the screen or the intermediate buffer as chosen
  // above.
  const RenderTargetIdentifier target = cameraColorTarget();

  const RenderPassInputSummary inputs = GetRenderPassInputs();
  // An overlay camera makes no depth or opaque copy, so a declared transparent colour input, at
  // 500, is its one possible change event.
  const LoadStorePlan plan =
      LoadStorePlan::Make(std::nullopt, inputs.requiresTransparentColorTexture, false,
                          inputs.requiresDepthTextureEarliestEvent);
  // Colour is loaded because the cameras before this one have already drawn into the target; depth
  // starts anew.
  PlanQueuedPasses(plan, RenderBufferLoadAction::Load, RenderBufferLoadAction::DontCare);

  // The cache check stands left of the && so that it runs whether the blur is dirty or clean: the
  // blur and the background copy below both need m_UIBlurRT.
  if (UIBlurEnabled(renderingData)) {
    // A cache made again (the target's size or format changed, e.g. the render scale) holds
    // whatever the pool hands over, and a clean blur would keep the base camera off the scene:
    // the blur is marked dirty, so the next frame renders the scene and blurs it again.
    if (EnsureUIBlurRenderTexture(renderingData, m_UIBlurRT) && !renderingData.UIBlurDirty)
      RendererFeatures::UIRender::UIRenderFeature::SetDirty();
    if (renderingData.UIBlurDirty) {
      // "BlurredUI" is drawn where the blur reads: into the intermediate buffer (with this
      // camera's depth when that is the intermediate one, else without depth).
      m_DrawBluredUIPass.SetLayerMask(LayerMask::GetMask({"BlurredUI"}));
      m_DrawBluredUIPass.ConfigureTarget(intermediate,
                                         srgbCopy ? intermediateDepth : RenderTargetIdentifier());
      EnqueuePass(&m_DrawBluredUIPass);
      m_UIBlurPass.Setup(intermediate, m_UIBlurRT, renderingData.blurRadius);
      // Setup leaves the done flag from the last blur set, and Execute would then record no blur.
      m_UIBlurPass.SetDirty();
      EnqueuePass(&m_UIBlurPass);
    }
    // Queued for a clean blur too: the cached image is laid down again without being blurred
    // again.
    m_BlitBlurredUIPass.Setup(m_UIBlurRT, target, nullptr);
    EnqueuePass(&m_BlitBlurredUIPass);
  } else {
    // With the blur off the cache goes back to the pool. When it is enabled again a new texture is
    // taken, and a blur that counts as clean is marked dirty.
    ReleaseRenderTexture(m_UIBlurRT);
  }
  m_DrawUIPass.SetLayerMask(LayerMask::GetMask({"UI", "UICapture"}));
  EnqueuePass(&m_DrawUIPass);
  if (srgbCopy) {
    // No post-processing here: where it is on, the base camera's setup has already applied it to
    // this buffer, before the UI was drawn.
    m_FinalBlit.Setup(intermediate, false);
    EnqueuePass(&m_FinalBlit);
  }
  KeepCameraTargetsWhereRenderPassesEnd();
}
