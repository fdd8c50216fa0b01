// Post-process extras driven by a static request mask: when a camera that is not an overlay camera
// schedules its passes with the bit of value 2 set in copyMask, a half-size copy of its colour
// after the transparent objects is made into the global texture "_AfterTransparentTexture" for the
// later shaders of the frame. Every such camera clears the whole mask (the other bits are carried
// and cleared with it); overlay cameras leave it pending.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/ScriptableRendererFeature.h"
#include "engine/render/Shader.h"
#include "render_features/post_process_ex/DownSampleCopyColorPass.h"

class PostProcessExFeature : public engine::ScriptableRendererFeature {
 public:
  // Shader property id of "_AfterTransparentTexture".
  static inline const int s_AfterTransparentTexture =
      engine::Shader::PropertyToID("_AfterTransparentTexture");
  // Request bits: 2 asks for the after-transparent colour copy. Main thread.
  static inline std::int32_t copyMask = 0;

  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  std::unique_ptr<DownSampleCopyColorPass> m_GrabAfterTransparentTexture;
};
