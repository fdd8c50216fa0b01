/*
 * Decides per camera whether the reflection pass runs, and owns the buffer its kernels share.
 * Create must come first, because AddRenderPasses does nothing for a request while there is no
 * pass. The pass holds only a raw pointer to the buffer, so each release or replacement here also
 * updates that pointer.
 */
#include "render_features/screen_space_reflection/ScreenSpacePlanarReflectionsFeature.h"

#include <string_view>

#include "engine/render/ScriptableRenderer.h"
#include "render_features/screen_space_reflection/ReflectionsRenderPass.h"

using namespace engine;

// Defined here and not in the header because the unique_ptr to the pass needs its complete type,
// which only this file includes.
ScreenSpacePlanarReflectionsFeature::ScreenSpacePlanarReflectionsFeature() = default;

ScreenSpacePlanarReflectionsFeature::~ScreenSpacePlanarReflectionsFeature() {
  if (instance == this) instance = nullptr;
}

void ScreenSpacePlanarReflectionsFeature::Create() {
  instance = this;
  m_ReflectionsPass = std::make_unique<ReflectionsRenderPass>(settings);
  m_ReflectionsPass->SetRenderPassEvent(RenderPassEvent::BeforeRenderingTransparents);
}

bool ScreenSpacePlanarReflectionsFeature::CanSupportSSPR(ScriptableRenderer&,
                                                         RenderingData& renderingData) {
  const GpuCapabilities& caps = renderingData.cameraData.caps;
  return caps.supportsComputeShaders && std::string_view(caps.graphicsApi) != "OpenGLES3";
}

void ScreenSpacePlanarReflectionsFeature::ReleaseBuffer() {
  if (m_MetalBuffer) m_MetalBuffer->Release();
  m_MetalBuffer.reset();
  // Execute returns early on a null buffer, so the pass cannot touch the freed one.
  if (m_ReflectionsPass) m_ReflectionsPass->metalBuffer = nullptr;
}

void ScreenSpacePlanarReflectionsFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                                          RenderingData& renderingData) {
  if (!enabled) {
    ReleaseBuffer();
    return;
  }
  // Returning here leaves enabled set, so a later camera can still take the request.
  if (!m_ReflectionsPass || !CanSupportSSPR(renderer, renderingData) ||
      !renderingData.cameraData.postProcessEnabled)
    return;
  settings.EnqueuedStencilPass = false;
  // Half sizes that never reach 0, so a one-pixel target still gets a one-element buffer.
  const RenderTextureDescriptor& target = renderingData.cameraData.cameraTargetDescriptor;
  // A 1920 x 1080 target gives 960 * 540 = 518400 elements of 4 bytes each.
  const int count = HalfSide(target.height) * HalfSide(target.width);
  if (!m_MetalBuffer || m_MetalBuffer->count() != count) {
    ReleaseBuffer();
    m_MetalBuffer = std::make_unique<ComputeBuffer>(count, 4);
  }
  m_ReflectionsPass->metalBuffer = m_MetalBuffer.get();
  renderingData.copyPassFlag |= 5;
  renderer.EnqueuePass(m_ReflectionsPass.get());
  enabled = false;
}

void ScreenSpacePlanarReflectionsFeature::Dispose(bool) {
  ReleaseBuffer();
  // Any feature's disposal, not only the instance's own: after it the game code reaches no
  // feature until the next creation.
  instance = nullptr;
}
