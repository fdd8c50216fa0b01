/*
 * Runs one camera's queue of passes and decides what each pass is bound to and what gets cleared.
 * Features and the derived renderer fill the queue, Execute sorts it and drives the passes through
 * their steps, and SetRenderPassAttachments turns a pass's settings into a binding. Two first-time
 * flags carry state from pass to pass, so the camera's clear is applied once to colour and once to
 * depth; Clear must run before each camera to arm them again. Queued passes are borrowed pointers
 * and must stay alive while the queue holds them.
 */
#include "engine/render/ScriptableRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Profiler.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/ScriptableRenderContext.h"

namespace engine {

namespace {

// Returns a pooled buffer even when a pass throws, so the pool's count stays right.
class PooledBuffer {
 public:
  explicit PooledBuffer(std::string name) : m_Cmd(CommandBufferPool::Get(std::move(name))) {}
  ~PooledBuffer() { CommandBufferPool::Release(m_Cmd); }
  // A copy would release the same buffer to the pool twice.
  PooledBuffer(const PooledBuffer&) = delete;
  PooledBuffer& operator=(const PooledBuffer&) = delete;
  CommandBuffer* operator->() const { return m_Cmd; }
  CommandBuffer& operator*() const { return *m_Cmd; }
  CommandBuffer* get() const { return m_Cmd; }

 private:
  CommandBuffer* m_Cmd;
};

}  // namespace

glm::mat4 CameraData::GetGPUProjectionMatrix() const {
  return RenderMath::GpuProjection(projectionMatrix, true, caps);
}

ScriptableRenderer::ScriptableRenderer(
    std::vector<std::unique_ptr<ScriptableRendererFeature>> features)
    : m_RendererFeatures(std::move(features)) {}

ScriptableRenderer::~ScriptableRenderer() = default;

void ScriptableRenderer::CreateFeatures() {
  for (auto& f : m_RendererFeatures) f->Create();
}

// The flag is set first, so a second call does nothing. The virtual Dispose(true) reaches the
// derived renderer only while that object is alive, and the destructor does not call it, so
// disposal is a separate step before destruction.
void ScriptableRenderer::Dispose() {
  if (m_Disposed) return;
  m_Disposed = true;
  for (auto& f : m_RendererFeatures) f->Dispose();
  Dispose(true);
}

void ScriptableRenderer::EnqueuePass(ScriptableRenderPass* pass) {
  if (pass) m_ActiveRenderPassQueue.push_back(pass);
}

// Leaves the first-time flags alone: a target switched in after the first binding gets no camera
// clear.
void ScriptableRenderer::ConfigureCameraTarget(const RenderTargetIdentifier& color,
                                               const RenderTargetIdentifier& depth) {
  m_CameraColorTarget = color;
  m_CameraDepthTarget = depth;
}

void ScriptableRenderer::Clear(CameraRenderType) {
  m_ActiveRenderPassQueue.clear();
  m_CameraColorTarget = RenderTargetIdentifier::CameraTarget();
  m_CameraDepthTarget = RenderTargetIdentifier::CameraTarget();
  m_FirstTimeCameraColorTargetIsBound = true;
  m_FirstTimeCameraDepthTargetIsBound = true;
}

void ScriptableRenderer::AddRenderPasses(RenderingData& renderingData) {
  for (auto& f : m_RendererFeatures)
    if (f->isActive()) f->AddRenderPasses(*this, renderingData);
}

RenderPassInputSummary ScriptableRenderer::GetRenderPassInputs() const {
  RenderPassInputSummary s;
  for (const ScriptableRenderPass* p : m_ActiveRenderPassQueue) {
    ScriptableRenderPassInput in = p->input();
    if (HasFlag(in, ScriptableRenderPassInput::Depth)) {
      s.requiresDepthTexture = true;
      // Takes the minimum, since the queue is not sorted until Execute. Depth passes at 500 and
      // 300 give 300; a single one at 600 leaves the initial 550.
      if (ToInt(p->renderPassEvent()) < ToInt(s.requiresDepthTextureEarliestEvent))
        s.requiresDepthTextureEarliestEvent = p->renderPassEvent();
    }
    s.requiresNormalsTexture |= HasFlag(in, ScriptableRenderPassInput::Normal);
    s.requiresColorTexture |= HasFlag(in, ScriptableRenderPassInput::Color);
    s.requiresMotionVectors |= HasFlag(in, ScriptableRenderPassInput::Motion);
    s.requiresTransparentColorTexture |= HasFlag(in, ScriptableRenderPassInput::TransparentColor);
  }
  return s;
}

void ScriptableRenderer::SetRenderTarget(CommandBuffer& cmd, const RenderTargetIdentifier& color,
                                         const RenderTargetIdentifier& depth, ClearFlag clearFlag,
                                         const Rgba& clearColor, RenderBufferStoreAction colorStore,
                                         RenderBufferStoreAction depthStore,
                                         RenderBufferLoadAction colorLoad,
                                         RenderBufferLoadAction depthLoad) {
  // Whatever a clear overwrites need not be loaded.
  RenderBufferLoadAction effectiveColor =
      HasFlag(clearFlag, ClearFlag::Color) ? RenderBufferLoadAction::DontCare : colorLoad;
  RenderBufferLoadAction effectiveDepth =
      HasFlag(clearFlag, ClearFlag::Depth) ? RenderBufferLoadAction::DontCare : depthLoad;
  // The clear acts on what is bound, so it is recorded after the binding.
  cmd.SetRenderTarget(color, effectiveColor, colorStore, depth, effectiveDepth, depthStore);
  if (clearFlag != ClearFlag::None)
    cmd.ClearRenderTarget(HasFlag(clearFlag, ClearFlag::Depth),
                          HasFlag(clearFlag, ClearFlag::Color), clearColor, 1.0f);
}

// An overlay camera never asks for a colour clear, which keeps the image already in the target.
// With no camera set, the Skybox fallback reaches the default case and clears everything.
ClearFlag ScriptableRenderer::GetCameraClearFlag(const CameraData& cameraData) {
  if (cameraData.renderType == CameraRenderType::Overlay)
    return cameraData.clearDepth ? ClearFlag::Depth : ClearFlag::None;
  switch (cameraData.camera ? cameraData.camera->ClearFlags() : CameraClearFlags::Skybox) {
    case CameraClearFlags::Depth:
      return ClearFlag::Depth;
    case CameraClearFlags::Nothing:
      return ClearFlag::None;
    default:
      return ClearFlag::All;
  }
}

void ScriptableRenderer::SetupCameraProperties(CommandBuffer& cmd,
                                               const RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  cmd.SetViewProjectionMatrices(cam.GetViewMatrix(), cam.GetGPUProjectionMatrix());
  cmd.SetGlobalVector("_WorldSpaceCameraPos", glm::vec4(cam.worldSpaceCameraPos, 0.0f));
  float w = static_cast<float>(cam.cameraTargetDescriptor.width);
  float h = static_cast<float>(cam.cameraTargetDescriptor.height);
  cmd.SetGlobalVector("_ScreenParams", {w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h});
  if (cam.camera) {
    // Clip planes and the depth-linearising terms, as shaders of the platform read them.
    const float n = cam.camera->NearClipPlane();
    const float f = cam.camera->FarClipPlane();
    cmd.SetGlobalVector("_ProjectionParams",
                        {cam.IsCameraProjectionMatrixFlipped() ? -1.0f : 1.0f, n, f, 1.0f / f});
    // Shaders recover depth as a fraction of the far plane with 1 / (x * d + y). With n = 1, f =
    // 100 and reversed Z, x = 99 and y = 1: the near plane (d = 1) gives 0.01 and the far plane (d
    // = 0) gives 1. Without reversal x = -99 and y = 100, which gives the same results for d = 0
    // at the near plane and d = 1 at the far plane.
    const float x = cam.caps.reversedZ ? -1.0f + f / n : 1.0f - f / n;
    const float y = cam.caps.reversedZ ? 1.0f : f / n;
    cmd.SetGlobalVector("_ZBufferParams", {x, y, x / f, y / f});
  }
  const LightData& lights = renderingData.lightData;
  if (lights.mainLightIndex >= 0) {
    const VisibleLight& l = lights.visibleLights[static_cast<size_t>(lights.mainLightIndex)];
    // w tells the two cases apart: 0 marks a direction, taken as the negated third matrix column
    // so that it points towards the light, and 1 marks a position, taken from the translation
    // column.
    glm::vec4 pos = l.lightType == LightType::Directional
                        ? glm::vec4(-glm::vec3(l.localToWorldMatrix[2]), 0.0f)
                        : glm::vec4(glm::vec3(l.localToWorldMatrix[3]), 1.0f);
    cmd.SetGlobalVector("_MainLightPosition", pos);
    cmd.SetGlobalVector("_MainLightColor", l.finalColor);
  } else {
    // Written even without a main light, since the globals would otherwise keep the values of an
    // earlier camera.
    cmd.SetGlobalVector("_MainLightPosition", {0.0f, 0.0f, 1.0f, 0.0f});
    cmd.SetGlobalVector("_MainLightColor", {0.0f, 0.0f, 0.0f, 1.0f});
  }
}

void ScriptableRenderer::SortInRunOrder(std::vector<ScriptableRenderPass*>& passes) {
  // The sort must be stable: events 500 (A), 300 (B), 500 (C) run as B, A, C, while std::sort
  // could put C before A.
  std::stable_sort(passes.begin(), passes.end(),
                   [](const ScriptableRenderPass* a, const ScriptableRenderPass* b) {
                     return ToInt(a->renderPassEvent()) < ToInt(b->renderPassEvent());
                   });
}

void ScriptableRenderer::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  ProfilerScope scope("ScriptableRenderer.Execute");
  PooledBuffer cmd("ExecuteRenderer");
  SetupCameraProperties(*cmd, renderingData);
  SortInRunOrder(m_ActiveRenderPassQueue);
  // Recorded after the camera properties, so a pass's set-up can override them. No pass may
  // enqueue another during these loops: growing the vector would invalidate their iterators.
  for (ScriptableRenderPass* p : m_ActiveRenderPassQueue) p->OnCameraSetup(*cmd, renderingData);
  context.ExecuteCommandBuffer(*cmd);
  // Emptied so the set-up commands do not run a second time with the clean-ups below.
  cmd->Clear();
  for (ScriptableRenderPass* p : m_ActiveRenderPassQueue)
    ExecuteRenderPass(context, *p, renderingData);
  for (ScriptableRenderPass* p : m_ActiveRenderPassQueue) p->OnCameraCleanup(cmd.get());
  if (renderingData.cameraData.resolveFinalTarget)
    for (ScriptableRenderPass* p : m_ActiveRenderPassQueue)
      p->OnFinishCameraStackRendering(cmd.get());
  FinishRendering(*cmd);
  context.ExecuteCommandBuffer(*cmd);
}

void ScriptableRenderer::ExecuteRenderPass(ScriptableRenderContext& context,
                                           ScriptableRenderPass& pass,
                                           RenderingData& renderingData) {
  PooledBuffer cmd(pass.profilingName());
  cmd->BeginSample(pass.profilingName());
  pass.Configure(*cmd, renderingData.cameraData.cameraTargetDescriptor);
  SetRenderPassAttachments(context, *cmd, pass, renderingData.cameraData);
  // Configure's commands and the binding must take effect before pass.Execute, which works through
  // the context directly. EndSample is sent afterwards, so the sample encloses that work.
  context.ExecuteCommandBuffer(*cmd);
  cmd->Clear();
  pass.Execute(context, renderingData);
  cmd->EndSample(pass.profilingName());
  context.ExecuteCommandBuffer(*cmd);
}

void ScriptableRenderer::SetRenderPassAttachments(ScriptableRenderContext& context,
                                                  CommandBuffer& cmd, ScriptableRenderPass& pass,
                                                  const CameraData& cameraData) {
  const ClearFlag cameraClear = GetCameraClearFlag(cameraData);
  RenderTargetIdentifier color = pass.colorAttachment();
  RenderTargetIdentifier depth = pass.depthAttachment();
  ClearFlag clear = ClearFlag::None;
  Rgba clearColor = pass.clearColor();
  // A pass that overrides only its depth, leaving colour at CameraTarget, still draws into the
  // camera's current colour target, and its own clear flag is not used. Depth is swapped
  // separately below.
  if (!pass.overrideCameraTarget() || color == RenderTargetIdentifier::CameraTarget()) {
    color = m_CameraColorTarget;
  } else {
    clear = pass.clearFlag();
  }
  if (depth == RenderTargetIdentifier::CameraTarget()) depth = m_CameraDepthTarget;
  const bool usesCameraColor = color == m_CameraColorTarget;
  const bool usesCameraDepth = depth == m_CameraDepthTarget;
  // Compared after the swap, so a pass that names the camera's actual target explicitly also
  // counts as its first user.
  if (usesCameraColor && m_FirstTimeCameraColorTargetIsBound) {
    m_FirstTimeCameraColorTargetIsBound = false;
    // Colour and depth take their own bits of the camera clear, independently. If the first pass
    // uses the camera colour with a private depth, only colour is cleared now; the depth bits wait
    // for the first pass that binds the camera depth.
    clear = clear | static_cast<ClearFlag>(static_cast<int>(cameraClear) & 1);
    if (cameraData.camera) clearColor = cameraData.camera->BackgroundColor();
  }
  if (usesCameraDepth && m_FirstTimeCameraDepthTargetIsBound) {
    m_FirstTimeCameraDepthTargetIsBound = false;
    clear = clear | static_cast<ClearFlag>(static_cast<int>(cameraClear) & 6);
  }

  if (pass.ColorAttachmentCount() > 1) {
    // Several colour attachments keep loading as before.
    std::vector<RenderTargetIdentifier> colors;
    for (auto& a : pass.colorAttachments())
      if (!a.IsNone()) colors.push_back(a);
    cmd.SetRenderTarget(colors, depth);
    if (clear != ClearFlag::None)
      cmd.ClearRenderTarget(HasFlag(clear, ClearFlag::Depth), HasFlag(clear, ClearFlag::Color),
                            clearColor, 1.0f);
    return;
  }
  RenderBufferStoreAction colorStore = pass.ColorStoreActionInForce();
  RenderBufferStoreAction depthStore = pass.DepthStoreActionInForce();
  // Binding what is already bound would end the render pass for nothing: the attachments stay,
  // unless a clear or store actions other than the bound ones ask for a new binding.
  context.ExecuteCommandBuffer(cmd);
  // Configure's commands have just run, so the device checks below see any binding they made;
  // clearing stops the caller from running them again.
  cmd.Clear();
  CpuDevice& device = context.Device();
  // The null check keeps two targets that both resolve to nothing from passing as already bound.
  const bool sameTarget = device.ActiveColor() == device.Resolve(color) &&
                          device.ActiveDepth() == device.Resolve(depth) &&
                          device.ActiveColor() != nullptr;
  // Two successive passes on the camera targets with equal store actions show the effect: the
  // first binds and clears, the second has no clear left and returns here with an empty buffer.
  if (sameTarget && clear == ClearFlag::None && colorStore == device.ActiveColorStore() &&
      depthStore == device.ActiveDepthStore())
    return;
  SetRenderTarget(cmd, color, depth, clear, clearColor, colorStore, depthStore,
                  pass.colorLoadActions()[0], pass.depthLoadAction());
}

}  // namespace engine
