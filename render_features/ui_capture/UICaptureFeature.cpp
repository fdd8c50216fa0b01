/*
 * Queues the UI draw pass for overlay cameras while a capture is on and keeps the pooled texture
 * that pass draws into. Create has to run first, since it builds the pass that AddRenderPasses
 * uses without a null check. The texture is made only when an overlay camera comes by during a
 * capture, so GetCapture can still be null after StartCapture. StopCapture and Dispose both hand
 * the texture back, but only StopCapture clears the flag.
 */
#include "render_features/ui_capture/UICaptureFeature.h"

#include "engine/render/ScriptableRenderer.h"
#include "render_features/pipeline/ForwardRenderer.h"

using namespace engine;

UICaptureFeature::~UICaptureFeature() {
  // Disposal keeps the static; a destroyed feature must not stay reachable through it.
  if (s_Instance == this) s_Instance = nullptr;
}

void UICaptureFeature::Create() {
  s_Instance = this;
  m_UICaptureDrawPass =
      std::make_unique<UICaptureDrawPass>(m_Setting.renderPassEvent, m_Setting.layerMask);
  m_RTColor = nullptr;
}

void UICaptureFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
  const CameraData& cam = renderingData.cameraData;
  if (cam.renderType != CameraRenderType::Overlay || !m_IsUsing || !cam.camera) return;
  EnsureRenderTarget(m_RTColor, cam.camera->PixelWidth(), cam.camera->PixelHeight());
  // Handed over for each camera, after the size check: EnsureRenderTarget takes the pointer by
  // reference and may have replaced the texture.
  m_UICaptureDrawPass->SetRenderTexture(m_RTColor);
  renderer.EnqueuePass(m_UICaptureDrawPass.get());
}

void UICaptureFeature::StopCapture() {
  m_IsUsing = false;
  ForwardRenderer::ReleaseRenderTexture(m_RTColor);
}

bool UICaptureFeature::EnsureRenderTarget(RenderTexture*& texture, int w, int h) {
  return EnsureRenderTarget(texture, w, h, RenderTextureFormat::ARGB32, FilterMode::Bilinear, 0, 1,
                            RenderTextureMemoryless::Depth);
}

bool UICaptureFeature::EnsureRenderTarget(RenderTexture*& texture, int width, int height,
                                          RenderTextureFormat format, FilterMode filterMode,
                                          int depthBits, int samples,
                                          RenderTextureMemoryless memoryless) {
  // The same rule as the renderer's own textures.
  return ForwardRenderer::EnsureRenderTexture(texture, width, height, format, filterMode, depthBits,
                                              samples, memoryless);
}

void UICaptureFeature::Dispose(bool) { ForwardRenderer::ReleaseRenderTexture(m_RTColor); }
