// Draws the UI renderers of overlay cameras (those on the setting's layers) into a temporary
// texture of the camera's pixel size while a capture is under way (StartCapture until
// StopCapture): every overlay camera of every such frame draws into it, so at the end of a frame it
// holds that frame's last overlay camera's UI. UICaptureHelper reads it back.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Fields.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "engine/render/Texture.h"
#include "render_features/ui_capture/UICaptureDrawPass.h"

struct UICaptureSetting {
  std::int32_t layerMask = -1;
  engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::BeforeRendering;

  static void DescribeFields(engine::FieldTable<UICaptureSetting>& f) {
    f.Field("layerMask", &UICaptureSetting::layerMask);
    f.Field("renderPassEvent", &UICaptureSetting::renderPassEvent);
  }
};

class UICaptureFeature : public engine::ScriptableRendererFeature {
 public:
  ~UICaptureFeature() override;
  using engine::ScriptableRendererFeature::Dispose;

  // The feature created last (kept when it is disposed; cleared when it is destroyed).
  static UICaptureFeature* Instance() { return s_Instance; }

  void StartCapture() { m_IsUsing = true; }
  // The capture texture, or null.
  engine::RenderTexture* GetCapture() const { return m_RTColor; }
  // Ends the capture and returns the texture to the pool.
  void StopCapture();
  bool IsUsing() const { return m_IsUsing; }

  // The texture at w x h, ARGB32, bilinear, no depth, one sample, memoryless depth; true when it
  // was made anew.
  bool EnsureRenderTarget(engine::RenderTexture*& texture, int w, int h);

  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;
  UICaptureDrawPass* GetDrawPass() const { return m_UICaptureDrawPass.get(); }

  UICaptureSetting m_Setting;

  static void DescribeFields(engine::FieldTable<UICaptureFeature>& f) {
    f.Field("m_Setting", &UICaptureFeature::m_Setting);
  }
  // Forgets the feature created last (a fresh process has none).
  static void ResetInstance() { s_Instance = nullptr; }

 protected:
  void Dispose(bool disposing) override;

 private:
  bool EnsureRenderTarget(
      engine::RenderTexture*& texture, int width, int height, engine::RenderTextureFormat format,
      engine::FilterMode filterMode, int depthBits = 0, int samples = 1,
      engine::RenderTextureMemoryless memoryless = engine::RenderTextureMemoryless::Depth);

  std::unique_ptr<UICaptureDrawPass> m_UICaptureDrawPass;
  engine::RenderTexture* m_RTColor = nullptr;
  bool m_IsUsing = false;
  static inline UICaptureFeature* s_Instance = nullptr;
};
