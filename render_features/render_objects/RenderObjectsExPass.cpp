/*
 * Turns a filter, a list of shader tags and optional overrides into one extra draw of renderers
 * that culling has already kept. The constructors and setters only store state. Execute reads it
 * and fills one pooled command buffer twice: first with the camera matrices and floats the draw
 * needs, then with the values that follow it. The camera settings and the float list are held by
 * pointer, so edits to them reach the next Execute, and their owner must outlive the pass.
 */
#include "render_features/render_objects/RenderObjectsExPass.h"

#include "engine/render/CommandBufferPool.h"
#include "engine/render/DrawObjectsPass.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/ScriptableRenderer.h"
#include "render_features/global_render_setting/GlobalRenderSetting.h"

using namespace engine;

// The filter's numbers are copied into the pass, so a later edit of filterSettings has no effect
// here unless a setter such as SetLayerMask hands it on. The camera settings are kept by address
// and must stay alive in the same place.
RenderObjectsExPass::RenderObjectsExPass(std::string profilerTag, RenderPassEvent renderPassEvent,
                                         const CustomFilterSettings& filterSettings,
                                         CustomCameraSettings& cameraSettings)
    : m_CameraSettings(&cameraSettings), m_ProfilingSampler(std::move(profilerTag)) {
  SetProfilingName("RenderObjectsExPass");
  SetRenderPassEvent(renderPassEvent);
  m_FilteringSettings = FilteringSettings(
      RenderQueueRange{filterSettings.QueueBoundLower, filterSettings.QueueBoundUpper},
      filterSettings.LayerMask, filterSettings.RenderingLayerMask);
  InitShaderTags(&filterSettings.PassNames);
}

RenderObjectsExPass::RenderObjectsExPass(std::string profilerTag, RenderPassEvent renderPassEvent,
                                         const std::vector<std::string>* shaderTags,
                                         int renderQueueLower, int renderQueueUpper,
                                         std::int32_t layerMask,
                                         CustomCameraSettings& cameraSettings)
    : m_CameraSettings(&cameraSettings), m_ProfilingSampler(std::move(profilerTag)) {
  SetProfilingName("RenderObjectsExPass");
  SetRenderPassEvent(renderPassEvent);
  m_FilteringSettings = FilteringSettings(RenderQueueRange{renderQueueLower, renderQueueUpper},
                                          layerMask, 0xFFFFFFFFu);
  InitShaderTags(shaderTags);
}

void RenderObjectsExPass::InitShaderTags(const std::vector<std::string>* names) {
  m_ShaderTagIdList.clear();
  if (names && !names->empty()) {
    for (const std::string& n : *names) m_ShaderTagIdList.emplace_back(n);
  } else {
    m_ShaderTagIdList = DrawObjectsPass::DefaultShaderTags();
  }
}

void RenderObjectsExPass::SetDetphState(bool writeEnabled, CompareFunction function) {
  // The mask bit is what puts the depth state below into force. It is added with |= so that a
  // stencil override set earlier stays. No method of this class takes the bit out again, so the
  // override lasts as long as the pass.
  m_RenderStateBlock.mask |= static_cast<std::int32_t>(RenderStateMask::Depth);
  m_RenderStateBlock.depthState = DepthState{writeEnabled, function};
}

void RenderObjectsExPass::SetStencilState(int reference, CompareFunction compareFunction,
                                          StencilOp passOp, StencilOp failOp, StencilOp zFailOp) {
  StencilState stencil;
  stencil.enabled = true;
  stencil.compareFunction = compareFunction;
  stencil.passOperation = passOp;
  stencil.failOperation = failOp;
  stencil.zFailOperation = zFailOp;
  m_RenderStateBlock.mask |= static_cast<std::int32_t>(RenderStateMask::Stencil);
  m_RenderStateBlock.stencilReference = reference;
  m_RenderStateBlock.stencilState = stencil;
}

void RenderObjectsExPass::SetOverrideGlobalFloatSettings(std::vector<FloatSetting>& list) {
  // The address of the caller's vector is kept, so its contents may change between frames, but the
  // vector itself must not be destroyed while the pass can still run. The copy below only serves
  // until Execute rebuilds the restore list.
  m_OverrideFloatingSettings = &list;
  m_RestoreFloatingSettings = list;
}

void RenderObjectsExPass::OnCameraSetup(CommandBuffer&, RenderingData& renderingData) {
  // Without a renderer the two identifiers keep their previous values. Only SetupRenderTarget
  // reads them; Execute binds no target and draws into whatever is bound when it runs.
  if (ScriptableRenderer* r = renderingData.cameraData.renderer) {
    m_DepthIdentifier = r->cameraDepthTarget();
    m_ColorIdentifier = r->cameraColorTarget();
  }
}

void RenderObjectsExPass::SetupRenderTarget(CommandBuffer& cmd,
                                            const RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  RenderBufferLoadAction colorLoad, depthLoad;
  RenderBufferStoreAction colorStore = RenderBufferStoreAction::Store, depthStore;
  if (cam.renderType == CameraRenderType::Overlay) {
    colorLoad = RenderBufferLoadAction::Load;
    depthLoad = RenderBufferLoadAction::DontCare;
    depthStore = RenderBufferStoreAction::DontCare;
  } else if (ToInt(renderPassEvent()) < ToInt(RenderPassEvent::AfterRenderingHightlightModel)) {
    colorLoad = RenderBufferLoadAction::DontCare;
    // Only this branch looks at the sample count: a target with 4 samples is resolved, one with 1
    // sample keeps the plain Store set above.
    if (cam.cameraTargetDescriptor.msaaSamples >= 2) colorStore = RenderBufferStoreAction::Resolve;
    depthLoad = RenderBufferLoadAction::DontCare;
    depthStore = RenderBufferStoreAction::Store;
  } else {
    colorLoad = RenderBufferLoadAction::Load;
    depthLoad = RenderBufferLoadAction::Load;
    depthStore = RenderBufferStoreAction::DontCare;
  }
  cmd.SetRenderTarget(m_ColorIdentifier, colorLoad, colorStore, m_DepthIdentifier, depthLoad,
                      depthStore);
}

void RenderObjectsExPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  // Drawing settings: the override sorting, or the camera's opaque sorting when none is set.
  SortingSettings sorting;
  sorting.criteria = overrideSortingCriteria == SortingCriteria::None ? cam.defaultOpaqueSortFlags
                                                                      : overrideSortingCriteria;
  sorting.cameraPosition = cam.worldSpaceCameraPos;
  DrawingSettings drawing(m_ShaderTagIdList, sorting);
  drawing.overrideMaterial = m_OverrideMaterial;
  drawing.overrideMaterialPassIndex = m_OverrideMaterialPassIndex;
  drawing.mainLightIndex = renderingData.lightData.mainLightIndex;

  // The profiling section, on a pooled buffer.
  CommandBuffer* cmd = CommandBufferPool::Get(m_ProfilingSampler);
  cmd->BeginSample(m_ProfilingSampler);

  // The pass's own camera: its field of view, and the camera's view moved by the offset.
  const CustomCameraSettings& cs = *m_CameraSettings;
  if (cs.overrideCamera) {
    const float aspect = cam.aspectRatio;
    // A frame without a camera object still gets a usable frustum, with clip planes at 0.3 and
    // 1000.
    float nearClip = cam.camera ? cam.camera->NearClipPlane() : 0.3f;
    float farClip = cam.camera ? cam.camera->FarClipPlane() : 1000.0f;
    glm::mat4 projection = RenderMath::GpuProjection(
        RenderMath::Perspective(cs.cameraFieldOfView, aspect, nearClip, farClip),
        cam.IsCameraProjectionMatrixFlipped(), cam.caps);
    glm::mat4 view = cam.GetViewMatrix();
    // glm stores matrices by column, so view[3] is the translation and the offset shifts the scene
    // in view space: (0, 0, -1, 0) turns a translation of (0, 0, -5, 1) into (0, 0, -6, 1). An
    // offset w of 0 keeps the matrix affine.
    view[3] += cs.offset;
    cmd->SetViewProjectionMatrices(view, projection);
  }

  // The float overrides, each with the value it goes back to after the draw: the global render
  // settings' value for the frame, or the override itself without them. The settings' list may
  // have grown since creation (edited live): the restore list follows its length so every index
  // has a slot.
  static const std::vector<FloatSetting> kNone;
  const std::vector<FloatSetting>& overrides =
      m_OverrideFloatingSettings ? *m_OverrideFloatingSettings : kNone;
  m_RestoreFloatingSettings.resize(overrides.size());
  GlobalRenderSetting* globals = GlobalRenderSetting::instance();
  for (size_t i = 0; i < overrides.size(); ++i) {
    const FloatSetting& entry = overrides[i];
    // When a name occurs twice in the list, the later entry is the one the draw sees.
    cmd->SetGlobalFloat(entry.name, entry.value);
    // With an override of 0.8 and a frame value of 0.2, the draw sees 0.8 and whatever runs
    // afterwards sees 0.2.
    float restore = globals ? globals->GetFloatValue(entry.name) : entry.value;
    m_RestoreFloatingSettings[i] = FloatSetting{entry.name, restore};
  }

  // The draw, with the overrides in force.
  context.ExecuteCommandBuffer(*cmd);
  // The same buffer is submitted again at the end. Left uncleared, it would replay the overrides
  // and open the profiling sample a second time against a single EndSample.
  cmd->Clear();
  // The draw goes directly to the context and not through cmd, so the matrices and floats have to
  // be submitted before this call to affect it.
  context.DrawRenderers(renderingData.cullResults, drawing, m_FilteringSettings,
                        &m_RenderStateBlock);

  // The camera's own matrices again.
  if (cs.overrideCamera && cs.restoreCamera)
    cmd->SetViewProjectionMatrices(cam.GetViewMatrix(), cam.GetGPUProjectionMatrix());

  // The floats back, in list order.
  for (const FloatSetting& r : m_RestoreFloatingSettings) cmd->SetGlobalFloat(r.name, r.value);

  cmd->EndSample(m_ProfilingSampler);
  context.ExecuteCommandBuffer(*cmd);
  // Given back only after the last submission, because the pool may hand the buffer to another
  // user.
  CommandBufferPool::Release(cmd);
}
