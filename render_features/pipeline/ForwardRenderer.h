// The forward renderer. A base camera renders into the stack's intermediate colour and depth
// attachments ("_CameraColorAttachmentA", "_CameraDepthAttachment", kept through the stack):
// opaque objects, the skybox, the copies, transparent objects, then (when it resolves the stack or
// its overlay cameras draw straight to the screen) the copy to the camera's own target, through the
// post-processing resolve when the base camera has post-processing on.
//
// The copies run at event 440 (AfterRenderingHightlightModel), after the character-mask, model and
// highlight-model events and before the transparents. The opaque colour copy is made when the
// camera asks for the opaque texture, a queued pass declares the colour input, or bit value 1 of
// the frame field copyPassFlag is set. The depth copy is made when anything needs depth: at one
// event before the earliest pass that declares the depth input (no later than 500), at 440 when
// the camera asks for it, or at 500 when only post-processing or a scene-view or preview camera
// needs it.
//
// The UI: overlay cameras draw no scene passes, only the object layers "UI" and "UICapture"
// (DrawUI), into the screen, or into the intermediate buffer when the display needs an sRGB copy
// (then copied to the screen after the UI). Under a blurred-background UI (frame field
// UIBlurEnabled) the overlay lays a cached, blurred copy of the scene under the UI
// ("_UIBlurTexture", half the camera target's size), re-blurred from the intermediate buffer while
// UIBlurDirty is set. While a full-screen UI or a clean blurred background covers the screen, a
// base game camera runs only its cross-stack passes. Without the blur shader
// ("Hidden/PostProcessEX/DualKawaseBlur") UIBlurEnabled counts as false. A cache made again while
// the blur is clean (the target's half size or format changed, e.g. with the render scale) marks
// the blur dirty (UIRenderFeature::SetDirty): the next frame renders the scene and blurs it again.
//
// Load/store plan: the passes the features queued, and the renderer's opaque, skybox and
// transparent passes, get load and store actions from the events at which the pipeline changes
// render target in this camera's frame (SetupDrawPassLoadStoreAction). The plan assumes a pass's
// render pass lasts until the next change event. Where a queued pass ends it itself
// (endsRenderPass: its own copies, or a target of its own), the camera binding it ends stores
// the colour when a later pass binds the camera colour, and the depth when a later pass draws
// against the camera depth, and the next binding loads them, whatever the plan gives it: a frame
// capture or a blur before the transparents leaves the scene, and the transparents still test
// against the opaques. Every other pass keeps the plan.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/render/DrawObjectsPass.h"
#include "engine/render/ScriptableRenderer.h"
#include "render_features/pipeline/CopyPasses.h"
#include "render_features/pipeline/DrawBGPass.h"
#include "render_features/pipeline/DualKawaseBlur.h"

// Fields of a forward renderer asset.
struct ForwardRendererData {
  std::int32_t opaqueLayerMask = -1;
  std::int32_t transparentLayerMask = -1;
  static void DescribeFields(engine::FieldTable<ForwardRendererData>& f);
};

// The events at which the pipeline changes render target in one camera's frame, and what they
// give the plan.
struct LoadStorePlan {
  bool hasPipelineChangedRT = false;
  engine::RenderPassEvent firstChangeEvent = engine::RenderPassEvent::BeforeRendering;
  engine::RenderPassEvent lastChangeEvent = engine::RenderPassEvent::BeforeRendering;

  // Change events: the depth copy's event (when it is made), 500 when a pass declares
  // TransparentColor, 440 when the opaque copy is made. The first also counts the earliest event
  // at which a pass needs depth (550 when none does); the last is 0 without change events.
  static LoadStorePlan Make(std::optional<engine::RenderPassEvent> depthCopyEvent,
                            bool requiresTransparentColor, bool opaqueCopy,
                            engine::RenderPassEvent earliestDepthEvent);
};

class ForwardRenderer final : public engine::ScriptableRenderer {
 public:
  ForwardRenderer(std::vector<std::unique_ptr<engine::ScriptableRendererFeature>> features,
                  const ForwardRendererData& data);

  void Setup(engine::ScriptableRenderContext& context,
             engine::RenderingData& renderingData) override;
  void FinishRendering(engine::CommandBuffer& cmd) override;

  // Where this camera's copies run, or none (after Setup; for tests and diagnostics).
  std::optional<engine::RenderPassEvent> DepthCopyEvent() const { return m_DepthCopyEvent; }
  bool OpaqueCopyEnqueued() const { return m_OpaqueCopyEnqueued; }
  // The cached blurred background, or null.
  engine::RenderTexture* UIBlurRT() const { return m_UIBlurRT; }
  bool HasBlurMaterial() const { return m_DualKawaseBlurMaterial != nullptr; }

  static int ColorAttachmentId();
  static int DepthAttachmentId();
  // "ForwardRenderer" in RendererTypes.
  static void Register();

  // Colour load, colour store, depth load and depth store of a planned pass (both stores marked
  // as set): no change event: initial, Store, initial, DontCare; below the first change event:
  // initial, Store, initial, Store; from the first to below the last: Load, Store, Load, Store; at
  // or after the last: Load, Store, Load, DontCare.
  static void SetupDrawPassLoadStoreAction(engine::ScriptableRenderPass& pass,
                                           bool hasPipelineChangedRT,
                                           engine::RenderPassEvent firstChangeEvent,
                                           engine::RenderPassEvent lastChangeEvent,
                                           engine::RenderBufferLoadAction initialColorLoadAction =
                                               engine::RenderBufferLoadAction::DontCare,
                                           engine::RenderBufferLoadAction initialDepthLoadAction =
                                               engine::RenderBufferLoadAction::DontCare);

  // A pooled temporary of exactly these values in `texture`: an existing one that differs in
  // size, format, filter, samples or memoryless mode (depth bits are not compared) is returned to
  // the pool first. True when a texture was taken.
  static bool EnsureRenderTexture(
      engine::RenderTexture*& texture, int width, int height, engine::RenderTextureFormat format,
      engine::FilterMode filterMode, int depthBits = 0, int samples = 1,
      engine::RenderTextureMemoryless memoryless = engine::RenderTextureMemoryless::Depth,
      bool sRGB = false);
  static void ReleaseRenderTexture(engine::RenderTexture*& texture);
  // Half the camera target (sides halved, at least 1) in its colour format, bilinear, no depth.
  static bool EnsureUIBlurRenderTexture(const engine::RenderingData& renderingData,
                                        engine::RenderTexture*& texture);

  static constexpr const char* s_UIBlurRTName = "_UIBlurTexture";

 protected:
  void Dispose(bool disposing) override;

 private:
  void CreateCameraAttachments(engine::ScriptableRenderContext& context,
                               const engine::CameraData& cameraData);
  // The scene-skip test without the camera's kind and render type.
  bool UICoversScene(const engine::RenderingData& renderingData) const;
  bool UIBlurEnabled(const engine::RenderingData& renderingData) const;
  // Drops every queued pass that is not cross-stack, scanning from the last to the first.
  void KeepOnlyCrossStackPasses();
  void SetupBaseCamera(engine::ScriptableRenderContext& context,
                       engine::RenderingData& renderingData);
  void SetupOverlayCamera(engine::ScriptableRenderContext& context,
                          engine::RenderingData& renderingData);
  void PlanQueuedPasses(const LoadStorePlan& plan, engine::RenderBufferLoadAction colorLoad,
                        engine::RenderBufferLoadAction depthLoad);
  // After all passes are queued, for each pass that ends the render pass itself: the camera
  // binding it ends stores colour when a later pass binds the camera colour, and depth when a
  // later pass draws against the camera depth; the next binding of each loads it.
  void KeepCameraTargetsWhereRenderPassesEnd();
  // The pass is bound to the camera depth and draws against it (or copies it, as the depth copy
  // does); passes that end the render pass themselves and the renderer's colour copies do not.
  bool NeedsCameraDepth(const engine::ScriptableRenderPass& pass) const;
  // The pass's binding includes the camera's colour target, or its depth target.
  bool BindsCameraColor(const engine::ScriptableRenderPass& pass) const;
  bool BindsCameraDepth(const engine::ScriptableRenderPass& pass) const;

  engine::DrawObjectsPass m_DrawOpaque;
  DrawSkyboxPass m_DrawSkybox;
  CopyColorPass m_CopyColor;
  CopyDepthPass m_CopyDepth;
  engine::DrawObjectsPass m_DrawTransparent;
  FinalBlitPass m_FinalBlit;
  engine::DrawObjectsPass m_DrawBluredUIPass;
  std::shared_ptr<engine::Material> m_DualKawaseBlurMaterial;
  DualKawaseBlur m_UIBlurPass;
  DrawBGPass m_BlitBlurredUIPass;
  engine::DrawObjectsPass m_DrawUIPass;
  engine::RenderTexture* m_UIBlurRT = nullptr;
  std::optional<engine::RenderPassEvent> m_DepthCopyEvent;
  bool m_OpaqueCopyEnqueued = false;
  bool m_ReleaseAttachments = false;
};
