// Draws the character mask of every base camera at its event (by default the added event
// RenderingCharacterMask, 410) for the renderers on its layers; overlay cameras get nothing. No
// switch of its own beyond its presence and its layer mask (default 0: no layer).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/depth_mask/CharacterMaskPass.h"

class CharacterMaskFeature : public engine::ScriptableRendererFeature {
 public:
  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  std::int32_t m_Mask = 0;
  engine::RenderPassEvent m_Event = engine::RenderPassEvent::RenderingCharacterMask;
  std::unique_ptr<CharacterMaskPass> m_Pass;

  static void DescribeFields(engine::FieldTable<CharacterMaskFeature>& f) {
    f.Field("m_Mask", &CharacterMaskFeature::m_Mask);
    f.Field("m_Event", &CharacterMaskFeature::m_Event);
  }
};
