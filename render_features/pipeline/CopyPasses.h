// The forward renderer's copies: the opaque colour copy into "_CameraOpaqueTexture", the depth
// copy into "_CameraDepthTexture" (both named temporaries of the camera, released at its clean-up
// and published as global textures), and the final copy of the stack's colour to the camera's
// own target, plain or through the post-processing resolve material.
#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/ScriptableRenderPass.h"

class CopyColorPass final : public engine::ScriptableRenderPass {
 public:
  CopyColorPass();
  void Setup(const engine::RenderTargetIdentifier& source);
  void OnCameraSetup(engine::CommandBuffer& cmd, engine::RenderingData& renderingData) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;
  void OnCameraCleanup(engine::CommandBuffer* cmd) override;

  static int DestinationId();

 private:
  engine::RenderTargetIdentifier m_Source;
};

class CopyDepthPass final : public engine::ScriptableRenderPass {
 public:
  CopyDepthPass();
  void Setup(const engine::RenderTargetIdentifier& source);
  void OnCameraSetup(engine::CommandBuffer& cmd, engine::RenderingData& renderingData) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;
  void OnCameraCleanup(engine::CommandBuffer* cmd) override;

  static int DestinationId();

 private:
  engine::RenderTargetIdentifier m_Source;
};

// The last pass of a camera's frame that reaches the screen: copies the stack's colour to the
// camera's target. With post-processing on it draws through the resolve material
// ("PostProcessPass"), else it is a plain copy ("FinalBlit"). Post-processing whose destination is
// its source (the result stays in the intermediate buffer) goes through "_AfterPostProcessTexture".
class FinalBlitPass final : public engine::ScriptableRenderPass {
 public:
  FinalBlitPass();
  void Setup(const engine::RenderTargetIdentifier& source, bool postProcess,
             const engine::RenderTargetIdentifier& destination =
                 engine::RenderTargetIdentifier::CameraTarget());
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

 private:
  engine::RenderTargetIdentifier m_Source;
  engine::RenderTargetIdentifier m_Destination;
  bool m_PostProcess = false;
  std::shared_ptr<engine::Material> m_ResolveMaterial;
};

class DrawSkyboxPass final : public engine::ScriptableRenderPass {
 public:
  DrawSkyboxPass();
  bool HasSkybox() const { return m_Material != nullptr; }
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

 private:
  std::shared_ptr<engine::Material> m_Material;
  std::shared_ptr<engine::Mesh> m_Quad;
};
