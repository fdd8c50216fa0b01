/*
 * Translates a settings block into a configured pass and queues that pass for the cameras the
 * settings select. Create bakes most settings in through BuildPass, while AddRenderPasses
 * refreshes the required input and the layer mask for each camera. Other changes need a new
 * Create.
 */
#include "render_features/render_objects/RenderObjectsExFeature.h"

#include "engine/render/ScriptableRenderer.h"

using namespace engine;

std::unique_ptr<RenderObjectsExPass> RenderObjectsExFeature::BuildPass(
    const std::string& profilerTag, RenderObjectsSettings& s) {
  // An earlier event is raised to BeforeRenderingPrePasses; s is a reference, so the caller's
  // settings keep the raised value.
  if (ToInt(s.Event) < ToInt(RenderPassEvent::BeforeRenderingPrePasses))
    s.Event = RenderPassEvent::BeforeRenderingPrePasses;
  auto pass = std::make_unique<RenderObjectsExPass>(profilerTag, s.Event, s.customFilterSettings,
                                                    s.cameraSettings);
  pass->SetOverrideMaterial(s.overrideMaterial);
  pass->SetOverrideMaterialPassIndex(s.overrideMaterialPassIndex);
  // Depth and stencil values are passed on only when their override flag is set.
  if (s.overrideDepthState) pass->SetDetphState(s.enableWrite, s.depthCompareFunction);
  const StencilStateData& st = s.stencilSettings;
  if (st.overrideStencilState)
    pass->SetStencilState(st.stencilReference, st.stencilCompareFunction, st.passOperation,
                          st.failOperation, st.zFailOperation);
  pass->SetForceUseDepth(s.forceUseDepth);
  pass->overrideSortingCriteria = s.overrideSoringCriteria;
  pass->SetOverrideGlobalFloatSettings(s.overrideGlobalFloatSettings);
  return pass;
}

void RenderObjectsExFeature::Create() { renderObjectsPass = BuildPass(name(), settings); }

void RenderObjectsExFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                             RenderingData& renderingData) {
  if (!renderObjectsPass) return;
  const PassCameraRenderType type = settings.passCameraRenderType;
  // The cast compares two different enums by number, so the values for the same camera kind must
  // stay equal in both.
  if (type != PassCameraRenderType::All &&
      static_cast<int>(type) != static_cast<int>(renderingData.cameraData.renderType))
    return;
  renderObjectsPass->ConfigureInput(settings.requiredInput);
  renderObjectsPass->SetLayerMask(settings.customFilterSettings.LayerMask);
  renderer.EnqueuePass(renderObjectsPass.get());
}
