/*
 * Turns the request bits gathered in copyMask into at most one queued copy pass per camera, then
 * resets them.
 */
#include "render_features/post_process_ex/PostProcessExFeature.h"

#include "engine/render/ScriptableRenderer.h"

using namespace engine;

void PostProcessExFeature::Create() {
  m_GrabAfterTransparentTexture = std::make_unique<DownSampleCopyColorPass>(
      RenderPassEvent::AfterRenderingTransparents, s_AfterTransparentTexture);
}

void PostProcessExFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                           RenderingData& renderingData) {
  if (renderingData.cameraData.renderType == CameraRenderType::Overlay) return;
  // Only bit 2 matters here: a mask of 3 queues the copy, a mask of 1 does not.
  if ((copyMask & 2) != 0) renderer.EnqueuePass(m_GrabAfterTransparentTexture.get());
  copyMask = 0;
}
