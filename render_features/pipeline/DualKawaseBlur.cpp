/*
 * Records a blur as a chain of blits through temporaries that shrink and then grow again. Setup
 * stores where to read and write, and Execute hands that to RecordPyramid once, then skips the
 * work until SetDirty clears the done flag. RecordPyramid and MakePyramid are static and use no
 * pass state, so another pass can record the same steps with its own levels and material.
 */
#include "render_features/pipeline/DualKawaseBlur.h"

#include <algorithm>
#include <string>

#include "engine/render/CommandBufferPool.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/Shader.h"

using namespace engine;

int DualKawaseBlur::ShaderIDs::Offset() {
  static const int id = Shader::PropertyToID("_Offset");
  return id;
}
int DualKawaseBlur::ShaderIDs::BufferRT1() {
  static const int id = Shader::PropertyToID("_BufferRT1");
  return id;
}
int DualKawaseBlur::ShaderIDs::BufferRT2() {
  static const int id = Shader::PropertyToID("_BufferRT2");
  return id;
}

std::vector<DualKawaseBlur::Level> DualKawaseBlur::MakePyramid(int count) {
  std::vector<Level> pyramid;
  for (int i = 0; i < count; ++i)
    pyramid.push_back({Shader::PropertyToID("_BlurMipDown" + std::to_string(i)),
                       Shader::PropertyToID("_BlurMipUp" + std::to_string(i))});
  return pyramid;
}

DualKawaseBlur::DualKawaseBlur(RenderPassEvent evt, std::shared_ptr<Material> material,
                               int blurCount)
    : m_BlurCount(blurCount), m_Material(std::move(material)), m_Pyramid(MakePyramid(blurCount)) {
  SetProfilingName("DualKawaseBlur");
  SetRenderPassEvent(evt);
  (void)k_MaxPyramidSize;
  (void)m_WaitCount;
}

// Does not clear the done flag, even when the destination is a different texture: a caller that
// wants a new blur calls SetDirty as well.
bool DualKawaseBlur::Setup(const RenderTargetIdentifier& source, RenderTexture* destination,
                           float blurRadius) {
  m_SourceRT = source;
  m_DestinationRT = destination;
  if (m_Material) m_Material->SetFloat("_Offset", blurRadius);
  return m_IsRTDone;
}

void DualKawaseBlur::RecordPyramid(CommandBuffer& cmd, const RenderTargetIdentifier& source,
                                   RenderTexture& destination, const std::vector<Level>& pyramid,
                                   const Material* material) {
  // The level count comes from the list. With one level the upward loop is skipped and the
  // half-size image goes straight to the destination.
  const int count = static_cast<int>(pyramid.size());
  RenderTextureDescriptor desc = destination.Descriptor();
  int w = desc.width, h = desc.height;
  RenderTargetIdentifier last = source;
  for (int i = 0; i < count; ++i) {
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    // Format and the other settings come from the destination, not from the source.
    RenderTextureDescriptor level = desc;
    level.width = w;
    level.height = h;
    cmd.GetTemporaryRT(pyramid[static_cast<size_t>(i)].down, level, FilterMode::Bilinear);
    RenderTargetIdentifier down(pyramid[static_cast<size_t>(i)].down);
    cmd.Blit(last, down, material, 0);
    last = down;
  }
  for (int i = count - 2; i >= 0; --i) {
    // Sizes are doubled from the rounded-down ones, so they may differ from the downward sizes. A
    // 100x50 destination with three levels goes 50x25, 25x12, 12x6, then 24x12, 48x24, and the
    // last blit stretches that to 100x50.
    w *= 2;
    h *= 2;
    RenderTextureDescriptor level = desc;
    level.width = w;
    level.height = h;
    cmd.GetTemporaryRT(pyramid[static_cast<size_t>(i)].up, level, FilterMode::Bilinear);
    RenderTargetIdentifier up(pyramid[static_cast<size_t>(i)].up);
    cmd.Blit(last, up, material, 1);
    last = up;
  }
  cmd.Blit(last, RenderTargetIdentifier(&destination), material, 1);
  for (int i = 0; i < count; ++i) {
    cmd.ReleaseTemporaryRT(pyramid[static_cast<size_t>(i)].down);
    // The smallest level has no upward temporary, because the upward loop starts one level above
    // it.
    if (i < count - 1) cmd.ReleaseTemporaryRT(pyramid[static_cast<size_t>(i)].up);
  }
}

void DualKawaseBlur::Execute(ScriptableRenderContext& context, RenderingData&) {
  CommandBuffer* cmd = CommandBufferPool::Get("DualKawaseBlur");
  cmd->BeginSample("DualKawaseBlur");
  if (RenderTexture* destination = m_DestinationRT.Get(); destination && !m_IsRTDone) {
    RecordPyramid(*cmd, m_SourceRT, *destination, m_Pyramid, m_Material.get());
    // Set when the blur is recorded; later runs submit just the sample markers.
    m_IsRTDone = true;
  }
  cmd->EndSample("DualKawaseBlur");
  context.ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}
