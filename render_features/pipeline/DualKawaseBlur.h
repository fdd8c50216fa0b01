// The dual-Kawase pyramid blur: the source is halved m_BlurCount times (shader pass 0, into the
// temporaries "_BlurMipDown0", "_BlurMipDown1", ...), doubled back up (pass 1, "_BlurMipUp<i>") and
// finally drawn into the destination (pass 1), which then holds a finished blur until SetDirty.
// Without a destination it does nothing. The material's "_Offset" is the blur radius.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/ScriptableRenderPass.h"
#include "engine/render/Texture.h"

class DualKawaseBlur : public engine::ScriptableRenderPass {
 public:
  struct Level {
    int down = 0;
    int up = 0;
  };
  struct ShaderIDs {
    static int Offset();
    static int BufferRT1();
    static int BufferRT2();
  };

  DualKawaseBlur(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> material,
                 int blurCount);

  // Stores source and destination, sets the material's "_Offset" to the radius, and returns
  // whether the destination already holds a finished blur.
  bool Setup(const engine::RenderTargetIdentifier& source, engine::RenderTexture* destination,
             float blurRadius);
  void SetDirty() { m_IsRTDone = false; }
  bool IsRTDone() const { return m_IsRTDone; }
  const std::vector<Level>& Pyramid() const { return m_Pyramid; }

  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  // The pyramid of `count` levels from a destination of this description drawn from `source`,
  // recorded into cmd: the steps both the renderer's blur and the UI blur feature's pass share.
  static void RecordPyramid(engine::CommandBuffer& cmd,
                            const engine::RenderTargetIdentifier& source,
                            engine::RenderTexture& destination, const std::vector<Level>& pyramid,
                            const engine::Material* material);
  static std::vector<Level> MakePyramid(int count);

 private:
  int m_BlurCount;
  std::shared_ptr<engine::Material> m_Material;
  std::vector<Level> m_Pyramid;
  int k_MaxPyramidSize = 4;
  engine::Ref<engine::RenderTexture> m_DestinationRT;
  engine::RenderTargetIdentifier m_SourceRT;
  bool m_IsRTDone = false;
  int m_WaitCount = 5;
};
