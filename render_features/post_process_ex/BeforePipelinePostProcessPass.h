// Draws the "BeforePostProcess" shader pass of every visible renderer on layers 0 to 15, with
// standard transparent sorting and no render-state override. No feature of the system creates
// it; it is offered to the game code, which enqueues it where it needs it.
#pragma once

#include <vector>

#include "engine/render/DrawingSettings.h"
#include "engine/render/ScriptableRenderPass.h"

class BeforePipelinePostProcessPass : public engine::ScriptableRenderPass {
 public:
  explicit BeforePipelinePostProcessPass(engine::RenderPassEvent evt);

  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  const engine::FilteringSettings& filteringSettings() const { return m_FilteringSettings; }

 private:
  std::vector<engine::ShaderTagId> m_ShaderTagIdList{engine::ShaderTagId("BeforePostProcess")};
  engine::FilteringSettings m_FilteringSettings{engine::RenderQueueRange::All(), 0xFFFF,
                                                0xFFFFFFFFu};
  engine::RenderStateBlock m_RenderStateBlock{engine::RenderStateMask::Nothing};
};
