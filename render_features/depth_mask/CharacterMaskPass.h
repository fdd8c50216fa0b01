// Draws the opaque renderers on the feature's layers twice: their "BeforeCharacterMask" shader
// pass, then their "CharacterMask" pass, with standard opaque sorting and no render-state
// override. What the two passes write is up to the character shaders.
#pragma once

#include <cstdint>

#include "engine/render/DrawingSettings.h"
#include "engine/render/ScriptableRenderPass.h"

class CharacterMaskPass : public engine::ScriptableRenderPass {
 public:
  CharacterMaskPass(engine::RenderPassEvent evt, std::int32_t layerMask);

  void Execute(engine::ScriptableRenderContext& context,
               engine::RenderingData& renderingData) override;

  const engine::FilteringSettings& filteringSetting() const { return m_FilteringSetting; }

 private:
  engine::FilteringSettings m_FilteringSetting;
  engine::RenderStateBlock m_RenderSatteBlock{engine::RenderStateMask::Nothing};
  engine::ShaderTagId m_CharacterMaskId{"CharacterMask"};
  engine::ShaderTagId m_BeforeCharacterMaskId{"BeforeCharacterMask"};
};
