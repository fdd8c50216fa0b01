// Draws the depth outline: one procedural full-screen quad with the outline material (shader pass
// 0, identity object matrix). It declares the camera depth texture and the opaque colour copy as
// its inputs.
#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/ScriptableRenderPass.h"

class SobelOutlinePass : public engine::ScriptableRenderPass {
 public:
  SobelOutlinePass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> material);

  void Configure(engine::CommandBuffer& cmd,
                 const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

 private:
  std::shared_ptr<engine::Material> m_Material;
};
