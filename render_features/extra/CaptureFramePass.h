// The frame capture's pass. Its order is the capture state: 0 idle; 1 capture requested (the next
// base game camera that executes the pass copies its colour into a pooled texture: state 2); 2
// captured (published as "_BeforePostProcessTexture" at every camera's set-up); 3 release
// requested (the next camera clean-up returns the texture to the pool, goes idle and switches the
// owning feature inactive).
#pragma once

#include <string>

#include "engine/render/RenderTexturePool.h"
#include "engine/render/ScriptableRenderPass.h"

namespace extra {

class CaptureFrame;

struct CaptureFrameSettings {
  engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::BeforeRendering;
  static void DescribeFields(engine::FieldTable<CaptureFrameSettings>& f) {
    f.Field("renderPassEvent", &CaptureFrameSettings::renderPassEvent);
  }
};

class CaptureFramePass : public engine::ScriptableRenderPass {
 public:
  // The owner outlives the pass (it owns it).
  CaptureFramePass(const CaptureFrameSettings& settings, CaptureFrame& owner);

  void OnCameraSetup(engine::CommandBuffer& cmd, engine::RenderingData& renderingData) override;
  void OnCameraCleanup(engine::CommandBuffer* cmd) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  // Whether executing on this camera copies its colour: a base game camera with a capture
  // requested.
  bool Captures(const engine::CameraData& cameraData) const;
  // Gives the held texture back to its pool (if any).
  void ReturnTexture();

  const std::string m_ProfilerTag = "CaptureFramePass";
  const int bufferID;
  engine::RenderTexture* temporaryRT = nullptr;
  CaptureFrameSettings m_Settings;
  CaptureFrame& feature;
  int order = 0;

 private:
  engine::RenderTexturePool* m_Pool = nullptr;
};

}  // namespace extra
