// The forward renderer. A base camera renders into the stack's intermediate colour and depth
// attachments ("_CameraColorAttachmentA", "_CameraDepthAttachment", kept through the stack):
// opaque objects, the skybox, the copies, transparent objects; its overlay cameras draw into the
// same attachments; the last camera of the stack copies the result to the camera's own target
// (through the post-processing resolve when the base camera has post-processing on).
//
// The copies run at event 440 (AfterRenderingHightlightModel), after the character-mask, model and
// highlight-model events and before the transparents. The opaque colour copy is made when the
// camera asks for the opaque texture, a queued pass declares the colour input, or bit value 1 of
// the frame field copyPassFlag is set. The depth copy is made when anything needs depth: at one
// event before the earliest pass that declares the depth input (no later than 500), at 440 when
// the camera asks for it, or at 500 when only post-processing or a scene-view or preview camera
// needs it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/render/DrawObjectsPass.h"
#include "engine/render/ScriptableRenderer.h"
#include "render_features/pipeline/CopyPasses.h"

// Fields of a forward renderer asset.
struct ForwardRendererData {
  std::int32_t opaqueLayerMask = -1;
  std::int32_t transparentLayerMask = -1;
  static void DescribeFields(engine::FieldTable<ForwardRendererData>& f);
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

  static int ColorAttachmentId();
  static int DepthAttachmentId();
  // "ForwardRenderer" in RendererTypes.
  static void Register();

 private:
  void CreateCameraAttachments(engine::ScriptableRenderContext& context,
                               const engine::CameraData& cameraData);

  engine::DrawObjectsPass m_DrawOpaque;
  DrawSkyboxPass m_DrawSkybox;
  CopyColorPass m_CopyColor;
  CopyDepthPass m_CopyDepth;
  engine::DrawObjectsPass m_DrawTransparent;
  FinalBlitPass m_FinalBlit;
  std::optional<engine::RenderPassEvent> m_DepthCopyEvent;
  bool m_OpaqueCopyEnqueued = false;
  bool m_ReleaseAttachments = false;
};
