// Copies one base game camera's colour into a texture on request and publishes it as
// "_BeforePostProcessTexture" until released (see CaptureFramePass for the states). The game code
// asks with CaptureNext and ReleaseNext; the request is handed to the pass at the next pass
// scheduling. A release switches the feature inactive: the renderer stops scheduling it until it
// is made active again.
#pragma once

#include <memory>

#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/extra/CaptureFramePass.h"

namespace extra {

class CaptureFrame : public engine::ScriptableRendererFeature {
 public:
  using engine::ScriptableRendererFeature::Dispose;

  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  void CaptureNext() { order = 1; }
  void ReleaseNext() { order = 3; }

  CaptureFrameSettings m_Settings;
  std::unique_ptr<CaptureFramePass> m_capPass;
  // The pending request: 0 none, 1 capture, 3 release.
  int order = 0;

  static void DescribeFields(engine::FieldTable<CaptureFrame>& f) {
    f.Field("m_Settings", &CaptureFrame::m_Settings);
  }

 protected:
  // Returns a texture still held, which would otherwise stay taken from the pool.
  void Dispose(bool disposing) override;
};

}  // namespace extra
