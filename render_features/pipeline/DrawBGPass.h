// Copies a texture onto a render target with a plain full-screen copy: the renderer lays the cached
// blurred background under the UI with it. Without a texture or a target it records nothing.
#pragma once

#include "engine/render/Material.h"
#include "engine/render/ScriptableRenderPass.h"
#include "engine/render/Texture.h"

class DrawBGPass : public engine::ScriptableRenderPass {
 public:
  explicit DrawBGPass(engine::RenderPassEvent evt);

  // The material is not used: the copy is plain.
  void Setup(engine::RenderTexture* texture, const engine::RenderTargetIdentifier& target,
             const engine::Material* material);
  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  engine::RenderTexture* texture() const { return m_RT.Get(); }
  const engine::RenderTargetIdentifier& target() const { return m_Target; }

 private:
  engine::Ref<engine::RenderTexture> m_RT;
  engine::RenderTargetIdentifier m_Target;
};
