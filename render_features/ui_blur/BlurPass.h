// The UI blur feature's own dual-Kawase blur: the same pyramid as the pipeline's DualKawaseBlur,
// read from the renderer's camera colour target at execution time and written into m_RT, whose own
// size starts the halving. Profiling scope "BlurPass". Without a material or a texture it records
// nothing.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/ScriptableRenderPass.h"
#include "engine/render/Texture.h"
#include "render_features/pipeline/DualKawaseBlur.h"

namespace RendererFeatures::UIBlur {

class BlurPass : public engine::ScriptableRenderPass {
 public:
  using Level = DualKawaseBlur::Level;
  struct ShaderIDs {
    static int Offset() { return DualKawaseBlur::ShaderIDs::Offset(); }
    static int BufferRT1() { return DualKawaseBlur::ShaderIDs::BufferRT1(); }
    static int BufferRT2() { return DualKawaseBlur::ShaderIDs::BufferRT2(); }
  };

  BlurPass(engine::RenderPassEvent evt, int blurCount);

  void SetDirty() { m_IsRTDone = false; }
  // Stores the texture and the material; true when the texture holds a finished blur.
  bool Setup(engine::RenderTexture* texture, std::shared_ptr<engine::Material> material);
  bool IsRTDone() const { return m_IsRTDone; }
  int BlurCount() const { return m_BlurCount; }

  // desc with no mips, the given size, depth bits and format, one sample.
  static engine::RenderTextureDescriptor GetCompatibleDescriptor(
      engine::RenderTextureDescriptor desc, int width, int height,
      engine::RenderTextureFormat format, int depthBufferBits = 0);

  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

 private:
  int m_BlurCount;
  std::shared_ptr<engine::Material> m_Material;
  std::vector<Level> m_Pyramid;
  int k_MaxPyramidSize = 4;
  engine::Ref<engine::RenderTexture> m_RT;
  bool m_IsRTDone = false;
  int m_WaitCount = 5;
};

}  // namespace RendererFeatures::UIBlur
