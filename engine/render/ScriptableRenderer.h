// The renderer base: owns its features, holds the queue of passes for the camera being rendered,
// the camera's colour and depth targets, and runs the queue. For each camera the pipeline calls
// Clear, AddRenderPasses (the features enqueue), Setup (the renderer adds its own passes) and
// Execute: the queue is sorted by event (stable, so features' passes come first on ties), every
// pass's camera set-up runs, then per pass configure, target binding and execute, then the
// clean-ups (and, on the last camera of a stack, the stack clean-ups).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderPassEvent.h"
#include "engine/render/RenderingData.h"
#include "engine/render/ScriptableRenderPass.h"
#include "engine/render/ScriptableRendererFeature.h"

namespace engine {

class ScriptableRenderContext;

// What the queued passes declared.
struct RenderPassInputSummary {
  bool requiresDepthTexture = false;
  bool requiresNormalsTexture = false;
  bool requiresColorTexture = false;
  bool requiresMotionVectors = false;
  // Some queued pass declared TransparentColor (bit 16).
  bool requiresTransparentColorTexture = false;
  // The earliest event of a pass that declared the depth input (550 when none did).
  RenderPassEvent requiresDepthTextureEarliestEvent =
      RenderPassEvent::BeforeRenderingPostProcessing;
};

class ScriptableRenderer {
 public:
  explicit ScriptableRenderer(std::vector<std::unique_ptr<ScriptableRendererFeature>> features);
  virtual ~ScriptableRenderer();
  ScriptableRenderer(const ScriptableRenderer&) = delete;
  ScriptableRenderer& operator=(const ScriptableRenderer&) = delete;

  // Calls Create on every feature (once, when the renderer is built).
  void CreateFeatures();
  // Disposes the features, then the renderer's own resources.
  void Dispose();

  const std::vector<std::unique_ptr<ScriptableRendererFeature>>& rendererFeatures() const {
    return m_RendererFeatures;
  }
  const std::vector<ScriptableRenderPass*>& activeRenderPassQueue() const {
    return m_ActiveRenderPassQueue;
  }
  void EnqueuePass(ScriptableRenderPass* pass);

  const RenderTargetIdentifier& cameraColorTarget() const { return m_CameraColorTarget; }
  const RenderTargetIdentifier& cameraDepthTarget() const { return m_CameraDepthTarget; }
  // Whether a pass of this camera has bound (and so cleared) the camera's colour target yet.
  bool IsCameraColorTargetBound() const { return !m_FirstTimeCameraColorTargetIsBound; }
  void ConfigureCameraTarget(const RenderTargetIdentifier& color,
                             const RenderTargetIdentifier& depth);

  virtual void SetupCullingParameters(ScriptableCullingParameters&, const CameraData&) {}
  virtual void Setup(ScriptableRenderContext& context, RenderingData& renderingData) = 0;
  virtual void FinishRendering(CommandBuffer&) {}

  void Clear(CameraRenderType renderType);
  void AddRenderPasses(RenderingData& renderingData);
  void Execute(ScriptableRenderContext& context, RenderingData& renderingData);

  RenderPassInputSummary GetRenderPassInputs() const;

  // Binds one colour and one depth target. Effective loads: colour DontCare when the clear
  // includes colour, else colorLoad; depth DontCare when it includes depth, else depthLoad.
  static void SetRenderTarget(CommandBuffer& cmd, const RenderTargetIdentifier& color,
                              const RenderTargetIdentifier& depth, ClearFlag clearFlag,
                              const Rgba& clearColor,
                              RenderBufferStoreAction colorStore = RenderBufferStoreAction::Store,
                              RenderBufferStoreAction depthStore = RenderBufferStoreAction::Store,
                              RenderBufferLoadAction colorLoad = RenderBufferLoadAction::Load,
                              RenderBufferLoadAction depthLoad = RenderBufferLoadAction::Load);

 protected:
  virtual void Dispose(bool /*disposing*/) {}
  // Camera clear for the first binding of the camera's targets.
  static ClearFlag GetCameraClearFlag(const CameraData& cameraData);
  void SetupCameraProperties(CommandBuffer& cmd, const RenderingData& renderingData);
  // The order in which Execute runs the queue: by event, and in queued order on ties.
  static void SortInRunOrder(std::vector<ScriptableRenderPass*>& passes);

  std::vector<std::unique_ptr<ScriptableRendererFeature>> m_RendererFeatures;
  std::vector<ScriptableRenderPass*> m_ActiveRenderPassQueue;
  RenderTargetIdentifier m_CameraColorTarget = RenderTargetIdentifier::CameraTarget();
  RenderTargetIdentifier m_CameraDepthTarget = RenderTargetIdentifier::CameraTarget();

 private:
  void ExecuteRenderPass(ScriptableRenderContext& context, ScriptableRenderPass& pass,
                         RenderingData& renderingData);
  void SetRenderPassAttachments(ScriptableRenderContext& context, CommandBuffer& cmd,
                                ScriptableRenderPass& pass, const CameraData& cameraData);

  bool m_FirstTimeCameraColorTargetIsBound = true;
  bool m_FirstTimeCameraDepthTargetIsBound = true;
  bool m_Disposed = false;
};

}  // namespace engine
